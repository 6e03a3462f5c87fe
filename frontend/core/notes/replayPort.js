// What the replay may do with the notes store: nothing else of it is reached from there. Each
// outcome is stored in an order that leaves storage sound wherever the program ends. `parts` are
// the store's state and helpers (notesStore.js).

import { readQueue, recordIdMapping, writeQueue } from './noteCache.js'
import { refusedRecord, replayedRecord } from './noteAdoption.js'
import { rebaseEntry, settleEntry } from './offlineQueue.js'

/** `createNote` is the store's: a copy kept after a conflict is made like any note. */
export function replayPort(parts, { createNote } = {}) {
  const { notes, currentNote, offline } = parts.state
  const { readCachedNote, writeCachedNote, removeCachedNote } = parts.cache

  /**
   * Gives a note created offline its service record; its children follow the new id. Stored
   * first: the record under its new id, the id mapping, the queue without the creation, then
   * the temporary copy goes.
   */
  function adoptCreated(temporaryId, created, changedMeanwhile) {
    const record = replayedRecord(created, changedMeanwhile, changedMeanwhile ? parts.localCopy(temporaryId) : null)
    // What was typed meanwhile lives on in this copy alone: where storage has no room for it
    // beside the temporary one, it takes that one's place.
    if (!writeCachedNote(created.id, record, { queued: changedMeanwhile }) && changedMeanwhile) {
      removeCachedNote(temporaryId)
      writeCachedNote(created.id, record, { queued: true })
    }
    parts.local().replaced(temporaryId, created.id)
    recordIdMapping(temporaryId, created.id)
    const queue = readQueue()
    for (const noteId of [...queue.map((entry) => entry.noteId), ...parts.local().refusedIds()]) {
      const copy = readCachedNote(noteId)
      if (copy?.parent_id === temporaryId) writeCachedNote(noteId, { ...copy, parent_id: created.id })
    }
    // Typed while the creation was on its way: that change still has to go out.
    const followUp = changedMeanwhile ? { action: 'update', noteId: created.id, version: created.version } : null
    writeQueue(settleEntry(queue, temporaryId, followUp))
    removeCachedNote(temporaryId)

    // A list read since the creation may name the note already (its answer was lost): one entry.
    const index = parts.listIndex(temporaryId)
    const listed = parts.listIndex(created.id)
    if (listed >= 0) {
      notes.value[listed] = record
      if (index >= 0) notes.value.splice(index, 1)
    } else if (index >= 0) notes.value[index] = record
    else notes.value.push(record)
    if (currentNote.value?.id === temporaryId) currentNote.value = record
    for (const note of notes.value) {
      if (note.parent_id === temporaryId) note.parent_id = created.id
    }
    parts.writeList()
    parts.notifyNoteIdReplaced(temporaryId, created.id)
  }

  function adoptUpdated(id, answer, changedMeanwhile) {
    const record = replayedRecord(answer, changedMeanwhile, changedMeanwhile ? parts.localCopy(id) : null)
    writeCachedNote(id, record)
    // Changed meanwhile: that change now starts from the version just saved.
    writeQueue(changedMeanwhile ? rebaseEntry(readQueue(), id, answer.version) : settleEntry(readQueue(), id))
    parts.replaceEntry(record)
    if (currentNote.value?.id === id) currentNote.value = record
  }

  /** A queued change refused for good: it leaves the queue, the note stays with the refusal. */
  function refuse(id, text, changedMeanwhile) {
    // Changed again meanwhile: that newer change is a new attempt and stays queued.
    if (changedMeanwhile) return
    const record = refusedRecord(id, parts.localCopy(id), text)
    writeCachedNote(id, record)
    // Settled once the refusal is stored: until then the queue keeps the copy from going.
    if (parts.local().setRefused(id, true)) writeQueue(settleEntry(readQueue(), id))
    parts.replaceEntry(record, { append: true })
    if (currentNote.value?.id === id) currentNote.value = record
    parts.writeList()
  }

  return {
    readQueue,
    endpoints: parts.endpoints,
    localCopy: parts.localCopy,
    resolveId: (id) => parts.local().resolve(id),
    knownBefore: (id, timeMs) => parts.local().knownBefore(id, timeMs, (held) => parts.listIndex(held) >= 0),
    adoptCreated,
    adoptUpdated,
    refuse,
    settle: (id, changedMeanwhile) => {
      if (!changedMeanwhile) writeQueue(settleEntry(readQueue(), id))
    },
    keepConflictCopy: (fields) => createNote(fields),
    rebase: (id, version) => writeQueue(rebaseEntry(readQueue(), id, version)),
    announceConflictCopies: parts.announceConflictCopies,
    reportUnreachable: parts.noteFailure,
    finished: () => {
      if (readQueue().length === 0) offline.value = false
      parts.writeList()
    },
  }
}
