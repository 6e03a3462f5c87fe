// How records from the service, and the replay's outcomes, become the notes store's state: a
// refused note keeps its local copy, an older revision never replaces a newer one, a queued note
// keeps its local changes, and a note created offline takes its service id everywhere.
// Each function takes the store; the store's actions call them.

import { toRaw } from 'vue'
import {
  readCachedNote,
  readIdMap,
  readRefusedIds,
  recordIdMapping,
  removeCachedNote,
  writeCachedNote,
  writeRefusedIds,
} from './noteCache.js'
import { isOlderRevision, keepLocalChanges, pick } from './noteRecords.js'
import { settleEntry } from './offlineQueue.js'
import { isTemporaryId } from './records.js'

export const NOT_ON_SERVICE_YET = 'This note has not reached the server yet'

// One of each per page: temporary ids the replay has replaced, and notes refused for good.
let replacedIds = new Map()
let refusedIds = new Set()
const idListeners = new Set()

/** Reads the id mapping and the refused notes again, as storage holds them now. */
export function loadAdoptionState() {
  replacedIds = new Map(Object.entries(readIdMap()))
  refusedIds = readRefusedIds()
}

/** Tells `listener(temporaryId, serviceId)` whenever the replay gives a local note its service id. */
export function onNoteIdReplaced(listener) {
  idListeners.add(listener)
  return () => idListeners.delete(listener)
}

/** A note's id as the service knows it, once the replay has created it. */
export const resolveNoteId = (id) => replacedIds.get(id) ?? id

/** The service id of a note; throws for a note that exists only here. */
export function serviceNoteId(id) {
  const resolved = resolveNoteId(id)
  if (isTemporaryId(resolved)) throw new Error(NOT_ON_SERVICE_YET)
  return resolved
}

export const isRefused = (id) => refusedIds.has(id)

export function setRefused(id, refused) {
  if (refusedIds.has(id) === refused) return
  if (refused) refusedIds.add(id)
  else refusedIds.delete(id)
  writeRefusedIds(refusedIds)
}

/**
 * A record from the service as the store should hold it, against the copy `held` here: a refused
 * note keeps its local copy, an older revision is ignored, a queued note keeps its local changes.
 */
export function adoptRecord(store, record, held, pending = null) {
  if (!record?.id) return record
  if (refusedIds.has(record.id)) return held ?? readCachedNote(record.id) ?? record
  if (isOlderRevision(record, held)) return held
  const queued = pending ? pending.has(record.id) : store.hasPendingMutation(record.id)
  return queued ? keepLocalChanges(record, store._localCopy(record.id)) : record
}

/** The service's list with every note's local state: refused, queued and local-only notes. */
export function withLocalState(store, list) {
  const pending = new Set(store._readQueue().map((entry) => entry.noteId))
  const current = toRaw(store.notes)
  const held = new Map(current.map((note) => [note.id, note]))
  const answered = new Set()
  const adopted = list.map((note) => {
    answered.add(note?.id)
    return adoptRecord(store, note, held.get(note?.id) ?? null, pending)
  })
  const local = (id) => (pending.has(id) || refusedIds.has(id)) && !answered.has(id)
  return [...adopted, ...current.filter((note) => local(note.id))]
}

/** A successful save's answer, unless a later save's answer already holds a newer revision. */
export function adoptSavedNote(store, id, answer, sentFields) {
  const held = store._baseRecord(id)
  if (isOlderRevision(answer, held)) return held
  let record = answer
  if (store.hasPendingMutation(id)) {
    // An earlier save of this note went offline meanwhile: its fields stay queued.
    record = { ...keepLocalChanges(answer, store._localCopy(id)), ...pick(answer, sentFields) }
  }
  if (store.currentNote?.id === id) store.currentNote = record
  store._replaceEntry(record)
  store._writeList()
  writeCachedNote(record.id ?? id, record)
  return record
}

/**
 * Gives a note created offline its service record; its children follow the new id. Stored
 * first, in an order that leaves storage sound wherever the program ends: the record under its
 * new id, the id mapping, the queue without the creation, then the temporary copy goes.
 */
export function adoptCreatedNote(store, temporaryId, created, changedMeanwhile) {
  const record = changedMeanwhile ? keepLocalChanges(created, store._localCopy(temporaryId)) : created
  writeCachedNote(created.id, record)
  replacedIds.set(temporaryId, created.id)
  recordIdMapping(temporaryId, created.id)
  const queue = store._readQueue()
  for (const noteId of [...queue.map((entry) => entry.noteId), ...refusedIds]) {
    const copy = readCachedNote(noteId)
    if (copy?.parent_id === temporaryId) writeCachedNote(noteId, { ...copy, parent_id: created.id })
  }
  // Typed while the creation was on its way: that change still has to go out.
  const followUp = changedMeanwhile ? { action: 'update', noteId: created.id } : null
  store._writeQueue(settleEntry(queue, temporaryId, followUp))
  removeCachedNote(temporaryId)

  // A list read since the creation may name the note already (its answer was lost): one entry.
  const index = store._listIndex(temporaryId)
  const listed = store._listIndex(created.id)
  if (listed >= 0) {
    store.notes[listed] = record
    if (index >= 0) store.notes.splice(index, 1)
  } else if (index >= 0) store.notes[index] = record
  else store.notes.push(record)
  if (store.currentNote?.id === temporaryId) store.currentNote = record
  for (const note of store.notes) {
    if (note.parent_id === temporaryId) note.parent_id = created.id
  }
  store._writeList()
  for (const listener of [...idListeners]) listener(temporaryId, created.id)
}

export function adoptReplayedUpdate(store, id, answer, changedMeanwhile) {
  const record = changedMeanwhile ? keepLocalChanges(answer, store._localCopy(id)) : answer
  writeCachedNote(id, record)
  if (!changedMeanwhile) store._writeQueue(settleEntry(store._readQueue(), id))
  store._replaceEntry(record)
  if (store.currentNote?.id === id) store.currentNote = record
}

/** A queued change refused for good: it leaves the queue, the note stays with the refusal. */
export function refuseQueued(store, id, text, changedMeanwhile) {
  // Changed again meanwhile: that newer change is a new attempt and stays queued.
  if (changedMeanwhile) return
  const record = { ...(store._localCopy(id) ?? { id }), syncError: text }
  writeCachedNote(id, record)
  setRefused(id, true)
  store._writeQueue(settleEntry(store._readQueue(), id))
  store._replaceEntry(record, { append: true })
  if (store.currentNote?.id === id) store.currentNote = record
  store._writeList()
}
