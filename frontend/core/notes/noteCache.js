// The notes store's copies in web storage: one copy per note, the whole list, the id mapping of
// notes created offline and the notes refused for good. Reads tolerate anything storage holds;
// a note whose copy belongs to another account's set-aside work reads as absent and is never
// overwritten.

import { cacheOwner, isFencedNote, onCacheOwnerChange } from '../accountScope.js'
import { isRecord } from '../helpers.js'
import { ExitStage, keepOnExit } from '../keepOnExit.js'
import { noteCopies, storedIdMap, storedList, storedQueue, storedRefused } from './cacheStorage.js'
import { newerCopy } from './noteRecords.js'
import { sanitizeQueue } from './offlineQueue.js'

const IDLE_WRITE_WITHIN_MS = 2000

/**
 * The note copies and the list of one notes store. Copies of notes just read from the service
 * wait in it and are written when the page is next idle (at once when it is hidden, goes away or
 * restarts): storing a large note costs more than a frame while it opens. Any other write or
 * removal of the note replaces its waiting copy, a read sees it, and a copy waiting for an
 * account that no longer owns the caches goes.
 */
export function createNoteCache() {
  const waitingCopies = new Map()
  let idleWrite = null

  function writeWaitingCopies() {
    const copies = [...waitingCopies]
    waitingCopies.clear()
    for (const [id, { note, owner }] of copies) {
      if (owner === cacheOwner() && !isFencedNote(id)) noteCopies.write(id, note)
    }
  }

  function scheduleWaitingWrite() {
    if (idleWrite !== null) return
    const write = () => {
      idleWrite = null
      writeWaitingCopies()
    }
    idleWrite = typeof requestIdleCallback === 'function' ? requestIdleCallback(write, { timeout: IDLE_WRITE_WITHIN_MS }) : setTimeout(write, 0)
  }

  // The caches changed hands: what waits was read for another account, and the copies that come
  // back with an account's set-aside work are newer than anything it had waiting.
  onCacheOwnerChange(() => waitingCopies.clear())
  keepOnExit(ExitStage.storage, { pageHide: writeWaitingCopies, restart: writeWaitingCopies })
  if (typeof document !== 'undefined') {
    document.addEventListener('visibilitychange', () => {
      if (document.visibilityState === 'hidden') writeWaitingCopies()
    })
  }

  function waitingCopy(id) {
    const waiting = waitingCopies.get(id)
    if (!waiting) return undefined
    return waiting.owner === cacheOwner() ? { ...waiting.note } : undefined
  }

  function readCachedNote(id) {
    if (typeof id !== 'string' || isFencedNote(id)) return null
    const note = waitingCopy(id) ?? noteCopies.read(id)
    return isRecord(note) ? note : null
  }

  function writeCachedNote(id, note) {
    waitingCopies.delete(id)
    if (isFencedNote(id)) return false
    return noteCopies.write(id, note)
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
    return noteCopies.remove(id)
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
    writeCachedNote,
    writeCachedNoteSoon,
    /** Writes the waiting copies now. */
    flushCachedNotes: writeWaitingCopies,
    removeCachedNote,
    readCachedList,
    /** Stores the whole list (a plain array: serialising a reactive proxy costs far more); true once stored. */
    writeCachedList: (list) => storedList.write(list),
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
export const writeQueue = (queue) => storedQueue.write(queue)

/** Temporary id to service id, for every creation the replay has seen answered. */
export function readIdMap() {
  const map = storedIdMap.read()
  return isRecord(map) ? map : {}
}

export function recordIdMapping(temporaryId, serviceId) {
  return storedIdMap.write({ ...readIdMap(), [temporaryId]: serviceId })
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
export const writeRefusedIds = (ids) => storedRefused.write([...ids])
