// The notes store's copies in web storage: one copy per note, the whole list, the id mapping of
// notes created offline and the notes refused for good. Reads tolerate anything storage holds;
// a note whose copy belongs to another account's set-aside work reads as absent and is never
// overwritten. What holds unsent work (the queue, the refusals, the id mapping and the copies of
// queued and refused notes) is written before any cache: storage that refuses it gives up what
// the service can send again (storageRoom.js). The copies of opened notes stay within a budget.

import { systemClock } from '../clock.js'
import { isRecord } from '../helpers.js'
import { ExitStage, keepOnExit } from '../keepOnExit.js'
import { reachesDisk } from '../pageStorage.js'
import { cacheOwner, isFencedNote, onCacheOwnerChange } from './accountScope.js'
import { noteCopies, storedCopyOrder, storedIdMap, storedList, storedQueue, storedRefused } from './cacheStorage.js'
import { newerCopy } from './noteRecords.js'
import { sanitizeQueue } from './offlineQueue.js'
import { NOTE_COPY_BUDGET_CHARS, holdCopyBudget, touchedOrder, writeKeeping } from './storageRoom.js'

const IDLE_WRITE_WITHIN_MS = 2000

/**
 * Writes unsent work with `write()`, which needs `chars` more characters: never at the cost of a
 * copy that `held` ids name or that another account set aside; `order()` answers the copies'
 * order of use when room has to be made. Answers what `writeKeeping` does.
 */
const keptWrite = (write, chars, held, order) => {
  const keep = new Set(held)
  return writeKeeping(write, chars, { keep: (id) => keep.has(id) || isFencedNote(id), order })
}

/**
 * The note copies and the list of one notes store. Copies of notes just read from the service
 * wait in it and are written when the page is next idle (at once when it is hidden, goes away or
 * restarts): storing a large note costs more than a frame while it opens. Any other write or
 * removal of the note replaces its waiting copy, a read sees it, and a copy waiting for an
 * account that no longer owns the caches goes. Every read and write of a copy counts as a use;
 * the order of use is stored at the same moments, and the copies go least recently used first.
 */
export function createNoteCache() {
  const waitingCopies = new Map()
  // Copies read or written since their order was last stored, least recently used first.
  const touched = new Set()
  // What the stored copies take, all of them and those that hold unsent work, as last counted
  // (null: not counted yet). This page's writes keep the count; another page's make it count again.
  let copyChars = null
  let unsentChars = 0
  let idleWrite = null

  const currentOrder = () => touchedOrder(storedCopyOrder.read(), [...touched])

  function touch(id) {
    touched.delete(id)
    touched.add(id)
    scheduleWaitingWrite()
  }

  // Stores the order of use, naming only copies that are still there.
  function storeOrder() {
    if (touched.size === 0 || !reachesDisk()) return
    const present = new Set(noteCopies.ids())
    if (storedCopyOrder.write(currentOrder().filter((id) => present.has(id)))) touched.clear()
  }

  // Gives up the least recently used copies of opened notes while they take more than the budget.
  function holdBudget() {
    if (copyChars === null) {
      copyChars = noteCopies.totalChars()
      unsentChars = 0
    }
    if (copyChars - unsentChars <= NOTE_COPY_BUDGET_CHARS) return
    const left = holdCopyBudget({ keep: isFencedNote, order: currentOrder })
    copyChars = noteCopies.totalChars()
    unsentChars = copyChars - left
  }

  /**
   * Writes a note's copy. A copy that holds unsent work (its note is queued or refused, or
   * `unsent` names the notes of the queue about to be written with it) gets room made for it and
   * is never given up; any other copy is held within the budget, and one larger than the whole
   * budget is not kept at all.
   */
  function writeCopy(id, note, unsent = null) {
    waitingCopies.delete(id)
    if (isFencedNote(id)) return false
    const text = JSON.stringify(note)
    const chars = noteCopies.charsToStore(id, text)
    const holdsWork = unsent !== null || holdsUnsentWork(id)
    // A copy the service can send again waits for a disk that takes it: each write the engine
    // fails to write out brings it nearer to giving up the whole storage, session and queue too.
    if (!holdsWork && !reachesDisk()) return false
    let written
    if (holdsWork) {
      const outcome = keptWrite(() => noteCopies.writeText(id, text), chars, [id, ...(unsent ?? [])], currentOrder)
      if (outcome.plan) copyChars = null
      written = outcome.written
    } else if (text.length > NOTE_COPY_BUDGET_CHARS) {
      removeCachedNote(id)
      return false
    } else {
      written = noteCopies.writeText(id, text)
      // The older copy would pass for the note as the service now has it.
      if (!written) removeCachedNote(id)
    }
    if (!written) return false
    if (copyChars !== null) {
      copyChars += chars
      if (holdsWork) unsentChars += chars
    }
    touch(id)
    if (!holdsWork) holdBudget()
    return true
  }

  function writeWaitingCopies() {
    const copies = [...waitingCopies]
    waitingCopies.clear()
    for (const [id, { note, owner }] of copies) {
      if (owner === cacheOwner()) writeCopy(id, note)
    }
    storeOrder()
  }

  function scheduleWaitingWrite() {
    if (idleWrite !== null) return
    const write = () => {
      idleWrite = null
      writeWaitingCopies()
    }
    idleWrite = typeof requestIdleCallback === 'function' ? requestIdleCallback(write, { timeout: IDLE_WRITE_WITHIN_MS }) : systemClock.setTimeout(write, 0)
  }

  // The caches changed hands: what waits was read for another account, and the copies that come
  // back with an account's set-aside work are newer than anything it had waiting.
  onCacheOwnerChange(() => {
    waitingCopies.clear()
    touched.clear()
    copyChars = null
  })
  keepOnExit(ExitStage.storage, { pageHide: writeWaitingCopies, restart: writeWaitingCopies })
  if (typeof window !== 'undefined') {
    window.addEventListener('storage', (event) => {
      if (noteCopies.changedBy(event)) copyChars = null
    })
  }

  function waitingCopy(id) {
    const waiting = waitingCopies.get(id)
    if (!waiting) return undefined
    return waiting.owner === cacheOwner() ? { ...waiting.note } : undefined
  }

  function readCachedNote(id) {
    if (typeof id !== 'string' || isFencedNote(id)) return null
    const waiting = waitingCopy(id)
    if (waiting) return waiting
    const note = noteCopies.read(id)
    if (!isRecord(note)) return null
    touch(id)
    return note
  }

  /** Caches a note as `writeCachedNote` does, a moment later. */
  function writeCachedNoteSoon(id, note) {
    if (isFencedNote(id)) return
    // The fields as they are now: the record may change in the store meanwhile.
    waitingCopies.set(id, { note: { ...note }, owner: cacheOwner() })
    scheduleWaitingWrite()
  }

  function removeCachedNote(id) {
    waitingCopies.delete(id)
    touched.delete(id)
    if (copyChars !== null) copyChars -= noteCopies.chars(id)
    return noteCopies.remove(id)
  }

  /**
   * Stores a local change of note `id`: its copy `note` first, then `queue`, which names it.
   * Answers false, with the copy as it was, when storage cannot hold both even after giving up
   * what the service can send again.
   */
  function storeLocalChange(id, note, queue) {
    const previous = noteCopies.readText(id)
    const named = queue.map((entry) => entry.noteId)
    if (!writeCopy(id, note, named)) return false
    if (writeQueueKeeping(queue, currentOrder)) return true
    // A copy no queue names would pass for the service's note. One that cannot be put back
    // stays only where the queue names it already, and then holds the newer text.
    if (previous === null || (!noteCopies.writeText(id, previous) && !holdsUnsentWork(id))) removeCachedNote(id)
    copyChars = null
    return false
  }

  /**
   * The cached list as the newest local state: temporary entries whose creation was answered
   * read through the id mapping, and every queued or refused note in its newest local form. The
   * queue, the note copies and the mapping are written with each change; the list a moment
   * later, so it may lag behind them.
   */
  function readCachedList() {
    let list = storedList.read().filter(isRecord)
    const idMap = readIdMap()
    if (Object.keys(idMap).length > 0) {
      const seen = new Set()
      list = list
        .map((note) => {
          const serviceId = idMap[note.id]
          let record = serviceId ? (readCachedNote(serviceId) ?? { ...note, id: serviceId }) : note
          if (idMap[record.parent_id]) record = { ...record, parent_id: idMap[record.parent_id] }
          return record
        })
        .filter((note) => !seen.has(note.id) && seen.add(note.id))
    }
    const refused = readRefusedIds()
    const local = [...readQueue().map((entry) => entry.noteId), ...refused]
    if (local.length === 0) return list
    const index = new Map(list.map((note, position) => [note.id, position]))
    for (const noteId of local) {
      const copy = readCachedNote(noteId)
      if (!copy) continue
      const position = index.get(noteId)
      if (position === undefined) {
        index.set(noteId, list.length)
        list.push(copy)
      } else {
        list[position] = refused.has(noteId) ? copy : newerCopy(copy, list[position])
      }
    }
    return list
  }

  return {
    readCachedNote,
    /**
     * Writes a note's copy at once; answers whether storage took it. With `queued`, the queue is
     * about to name the note, so its copy holds unsent work already.
     */
    writeCachedNote: (id, note, { queued = false } = {}) => writeCopy(id, note, queued ? [id] : null),
    writeCachedNoteSoon,
    storeLocalChange,
    /** Writes the waiting copies now. */
    flushCachedNotes: writeWaitingCopies,
    removeCachedNote,
    readCachedList,
    /** Stores the whole list (a plain array: serialising a reactive proxy costs far more); true once stored. */
    writeCachedList: (list) => reachesDisk() && storedList.write(list),
    /** True while storage holds a list: room for unsent work may have taken it. */
    listStored: () => storedList.chars() > 0,
  }
}

/** Calls `listener` whenever another page of the program writes or removes the stored list. */
export function onCachedListWrittenElsewhere(listener) {
  if (typeof window === 'undefined') return
  window.addEventListener('storage', (event) => {
    if (storedList.changedBy(event)) listener()
  })
}

/** True when `readCachedList` gives the list just as it is stored: no mapping or local note overlays it. */
export const cachedListReadAsStored = () => Object.keys(readIdMap()).length === 0 && readQueue().length === 0 && readRefusedIds().size === 0

export const readQueue = () => sanitizeQueue(storedQueue.read())

function writeQueueKeeping(queue, order) {
  const text = JSON.stringify(queue)
  return keptWrite(() => storedQueue.writeText(text), storedQueue.charsToStore(text), queue.map((entry) => entry.noteId), order).written
}

/** Writes the queue; answers false when storage cannot hold it even after giving up caches. */
export const writeQueue = (queue) => writeQueueKeeping(queue)

/** Temporary id to service id, for every creation the replay has seen answered. */
export function readIdMap() {
  const map = storedIdMap.read()
  return isRecord(map) ? map : {}
}

export function recordIdMapping(temporaryId, serviceId) {
  const text = JSON.stringify({ ...readIdMap(), [temporaryId]: serviceId })
  return keptWrite(() => storedIdMap.writeText(text), storedIdMap.charsToStore(text), [serviceId]).written
}

/** Forgets mappings once the stored list no longer names their temporary ids. */
export function forgetIdMappings(temporaryIds) {
  if (temporaryIds.length === 0) return
  const map = readIdMap()
  for (const id of temporaryIds) delete map[id]
  if (Object.keys(map).length === 0) storedIdMap.remove()
  else storedIdMap.write(map)
}

export const readRefusedIds = () => new Set(storedRefused.read().filter((id) => typeof id === 'string'))

export function writeRefusedIds(ids) {
  const text = JSON.stringify([...ids])
  return keptWrite(() => storedRefused.writeText(text), storedRefused.charsToStore(text), ids).written
}

/** True when the note's copy holds a change the service has not taken: it is queued or refused. */
const holdsUnsentWork = (id) => readQueue().some((entry) => entry.noteId === id) || readRefusedIds().has(id)
