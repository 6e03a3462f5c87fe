// The notes store's changes of a note: creating, saving and deleting it, each kept locally and
// queued when it cannot reach the service, and kept for its own account when its session ended
// before the answer. `parts` are the store's state and helpers (notesStore.js).

import { failureStatus } from '../httpError.js'
import { checkPageStorage, notKeptOnDisk, reachesDisk } from '../pageStorage.js'
import { keptForNextSignIn, sessionGeneration } from '../sessionEvents.js'
import { STORAGE_FULL_ON_SWITCH, cacheOwner, setAsideChange } from './accountScope.js'
import { resolveConflict } from './conflictRule.js'
import { savedRecord } from './noteAdoption.js'
import { readQueue, writeQueue } from './noteCache.js'
import { fieldsNotDeliveredLater, isTemporaryId, makeTemporaryNote, mergeLocalChange } from './noteRecords.js'
import { classifyFailure, enqueue, enqueueLocalChange, settleEntry } from './offlineQueue.js'
import { notKeptStorageFull } from './storageRoom.js'
import { notKeptByJournal, unsentWorkKept } from './unsentJournal.js'

export function noteChanges(parts) {
  const { notes, currentNote, saving, offline } = parts.state
  const { writeCachedNote, removeCachedNote, storeLocalChange } = parts.cache

  /**
   * Keeps a change locally and queues it, the copy stored before the queue names it. Throws,
   * changing nothing, when storage cannot keep it or the disk cannot take it (the engine would
   * hold it in memory only): then only the caller holds the change.
   */
  function applyLocalChange(id, fields) {
    if (!reachesDisk()) throw notKeptOnDisk()
    const merged = mergeLocalChange(parts.baseRecord(id), id, fields)
    const queue = enqueueLocalChange(readQueue(), id, { localOnly: isTemporaryId(id), version: merged.version })
    if (!storeLocalChange(id, merged, queue)) throw notKeptStorageFull()
    if (currentNote.value?.id === id) currentNote.value = merged
    parts.replaceEntry(merged)
    parts.writeList()
    // Queued again: the refusal no longer speaks for this note.
    parts.local().setRefused(id, false)
    parts.replay.noteChangedLocally(id)
    return merged
  }

  /**
   * `record`, once the local change just stored is on disk through the host's journal. A refused
   * journal write counts the disk full; the change waits for room as one the disk could not take.
   */
  async function keptOnDevice(record) {
    try {
      await unsentWorkKept()
    } catch (error) {
      await checkPageStorage()
      throw reachesDisk() ? notKeptByJournal(error) : notKeptOnDisk()
    }
    return record
  }

  function createLocally(fields) {
    if (!reachesDisk()) throw notKeptOnDisk()
    const note = makeTemporaryNote(fields)
    if (!storeLocalChange(note.id, note, enqueue(readQueue(), { action: 'create', noteId: note.id }))) throw notKeptStorageFull()
    notes.value.push(note)
    parts.writeList()
    parts.replay.noteChangedLocally(note.id)
    return note
  }

  /** Takes a note out of this page and its caches, with no request. */
  function forgetLocally(id) {
    notes.value = notes.value.filter((note) => note.id !== id)
    if (currentNote.value?.id === id) currentNote.value = null
    writeQueue(settleEntry(readQueue(), id))
    parts.local().setRefused(id, false)
    removeCachedNote(id)
    parts.writeList()
  }

  /** While the service answers, a queued change may go out at once. */
  function replaySoon() {
    if (!offline.value) parts.notifySync('queued-online')
  }

  /**
   * Keeps a change whose session ended before its answer for `owner`, the account that made
   * it: with `keepHere()` while that account still holds the caches (this store's state is
   * its own), else set aside with that account's other unsent work, out of this store. Then
   * throws, so that nobody takes the change for saved. A change made while no account held
   * the caches belongs to none, and `failure` is thrown as it is.
   */
  function keepForAccount(owner, failure, entry, makeCopy, keepHere) {
    if (owner === cacheOwner()) keepHere()
    else if (!owner) throw failure
    else if (!setAsideChange(owner, entry, makeCopy)) throw new Error(STORAGE_FULL_ON_SWITCH)
    throw keptForNextSignIn()
  }

  /** A successful save's answer stored, unless a later save's answer holds a newer revision. */
  function adoptSaved(id, answer, sentFields) {
    const held = parts.baseRecord(id)
    const record = savedRecord(answer, sentFields, held, { isQueued: parts.hasPendingMutation, copyOf: parts.localCopy }, id)
    if (!record) return held
    if (currentNote.value?.id === id) currentNote.value = record
    parts.replaceEntry(record)
    parts.writeList()
    writeCachedNote(record.id ?? id, record)
    return record
  }

  /**
   * Creates a note; when the service cannot be reached it is created locally and queued.
   * A refusal of the note itself (a 4xx other than 401, 408 and 429) is thrown.
   */
  async function createNote(fields) {
    const generation = sessionGeneration()
    const body = { ...fields }
    if (body.parent_id) body.parent_id = parts.local().resolve(body.parent_id)
    // A note inside a notebook that exists only here waits for its notebook in the queue.
    if (isTemporaryId(body.parent_id)) {
      await checkPageStorage()
      const note = createLocally(body)
      replaySoon()
      return keptOnDevice(note)
    }
    const owner = cacheOwner()
    try {
      const note = await parts.endpoints().create(body)
      if (generation !== sessionGeneration()) return note
      notes.value.push(note)
      parts.writeList()
      return note
    } catch (error) {
      const kind = classifyFailure(error)
      if (kind === 'refused' || kind === 'conflict') throw error
      if (generation !== sessionGeneration()) {
        const made = makeTemporaryNote(body)
        keepForAccount(owner, error, { action: 'create', noteId: made.id }, () => made, () => createLocally(body))
      }
      // Offline whether or not storage can keep the note: the probe brings the service back.
      if (kind === 'unreachable') parts.goOffline()
      await checkPageStorage()
      return keptOnDevice(createLocally(body))
    }
  }

  /**
   * Saves changed fields. Offline (or for a note whose earlier changes are still queued or
   * were refused) the change is kept locally and queued; a refusal of the change itself is
   * thrown. A save that fails after a later save of the note succeeded keeps only the fields
   * the later one did not deliver. After a version conflict the service's copy is read
   * again; with `reportConflict` the caller sends its fields once more against that copy:
   * where they would write over the service's text, that text is first kept as a new note
   * (`base`: the title and content the caller's edit started from, when it knows them), and
   * the conflict is thrown carrying the service's text as `serviceText`, the base of a next try.
   */
  async function updateNote(id, fields, { reportConflict = false, base: editBase = null } = {}) {
    saving.value = true
    const generation = sessionGeneration()
    try {
      const local = parts.local()
      const target = local.resolve(id)
      if (isTemporaryId(target) || local.isRefused(target) || parts.hasPendingMutation(target)) {
        // Queued changes go out in order, so this one follows them through the queue.
        await checkPageStorage()
        const merged = applyLocalChange(target, fields)
        replaySoon()
        return await keptOnDevice(merged)
      }
      const base = parts.baseRecord(target)
      const body = { ...fields }
      if (base?.version) body.version = base.version
      const sequence = local.nextSaveSequence(target)
      const owner = cacheOwner()
      try {
        const answer = await parts.endpoints().update(target, body)
        if (generation !== sessionGeneration()) return answer
        parts.local().markDelivered(target, sequence, Object.keys(fields))
        return adoptSaved(target, answer, Object.keys(fields))
      } catch (error) {
        if (generation !== sessionGeneration()) {
          if (classifyFailure(error) === 'refused') throw error
          const unsent = fieldsNotDeliveredLater(fields, sequence, parts.local().deliveredFields(target))
          if (Object.keys(unsent).length === 0) return parts.baseRecord(target)
          // The change goes out as the account's queued state, which wins over any version.
          keepForAccount(
            owner,
            error,
            { action: 'update', noteId: target },
            (held) => mergeLocalChange(held ?? base, target, unsent),
            () => applyLocalChange(target, unsent),
          )
        }
        const kind = classifyFailure(error)
        if (kind === 'conflict') {
          console.warn('Version conflict on note', id, '— re-fetching server state')
          // Read as the open note only while no other note is being opened.
          const open = currentNote.value?.id === target && (parts.local().latestFetchTarget ?? target) === target
          const service = open ? await parts.fetchNote(target) : await parts.refreshEntry(target)
          if (reportConflict) {
            if (service) await keepServiceText(fields, service, editBase, error)
            throw error
          }
          return open ? currentNote.value : (parts.listEntry(target) ?? currentNote.value)
        }
        if (kind === 'refused') throw error
        const unsent = fieldsNotDeliveredLater(fields, sequence, parts.local().deliveredFields(target))
        // A later save delivered all of it: this older one must not overwrite it.
        if (Object.keys(unsent).length === 0) return parts.baseRecord(target)
        if (kind === 'unreachable') parts.goOffline()
        await checkPageStorage()
        return await keptOnDevice(applyLocalChange(target, unsent))
      }
    } finally {
      saving.value = false
    }
  }

  /**
   * Before a save writes over the service's newer record: keeps its text as a new note where
   * saving `fields` would lose it, and says so. A copy the service refuses is thrown: then
   * nothing is written over.
   */
  async function keepServiceText(fields, service, editBase, conflict) {
    const { copy } = resolveConflict({ saving: fields, service, base: editBase })
    if (copy) {
      const kept = await createNote(copy)
      parts.announceConflictCopies([{ id: kept.id, title: kept.title, noteId: service.id }])
    }
    conflict.serviceText = { title: service.title, content: service.content }
  }

  /**
   * Keeps fields that could not be sent (the page is going away) as a queued local change,
   * on disk at once, so that the next start sends them.
   */
  function keepUnsent(id, fields) {
    applyLocalChange(parts.local().resolve(id), fields)
    parts.flushList()
  }

  async function deleteNote(id) {
    const local = parts.local()
    const target = local.resolve(id)
    // A note the service refused to create exists only here.
    if (local.isRefused(target) && isTemporaryId(target)) {
      forgetLocally(target)
      return
    }
    const serviceId = local.serviceId(id)
    const generation = sessionGeneration()
    try {
      await parts.endpoints().remove(serviceId)
    } catch (error) {
      // A refused note that the service no longer has is gone already.
      if (!(parts.local().isRefused(serviceId) && failureStatus(error) === 404)) throw error
    }
    if (generation !== sessionGeneration()) return
    if (parts.local().isRefused(serviceId)) {
      forgetLocally(serviceId)
      return
    }
    notes.value = notes.value.filter((note) => note.id !== serviceId)
    if (currentNote.value?.id === serviceId) currentNote.value = null
  }

  return { createNote, updateNote, keepUnsent, deleteNote }
}
