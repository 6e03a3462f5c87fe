// The stand-alone quick note's save while the service cannot be reached: the note is stored as
// the notes store stores a change made offline (its copy, then the queue naming it), and the
// main window's replay sends it once the service answers. It counts as saved once the host's
// journal has it on disk.

import { checkPageStorage, notKeptOnDisk, reachesDisk } from '../pageStorage.js'
import { isRecord } from '../helpers.js'
import { noteCopies, storedList, storedQueue } from './cacheStorage.js'
import { makeTemporaryNote, nowIso } from './noteRecords.js'
import { enqueue, enqueueLocalChange, sanitizeQueue } from './offlineQueue.js'
import { notKeptStorageFull } from './storageRoom.js'
import { journalUnsentWork, notKeptByJournal } from './unsentJournal.js'

const inboxIdOf = (list) => list.find((note) => isRecord(note) && note.is_default && note.type === 'folder')?.id ?? null

/**
 * Keeps the quick note `content` offline: as the content of `filed` (a note the service made
 * whose content did not reach it), or as a new note titled `title` in the Inbox the stored list
 * names. Answers the stored copy; throws a not-kept error when storage or the disk refuses.
 */
export async function keepQuickNoteOffline({ title, content, filed = null }) {
  await checkPageStorage()
  if (!reachesDisk()) throw notKeptOnDisk()
  const queue = sanitizeQueue(storedQueue.read())
  const note = filed
    ? { ...(noteCopies.read(filed.id) ?? filed), content, updated_at: nowIso() }
    : makeTemporaryNote({ title, type: 'note', parent_id: inboxIdOf(storedList.read()), content })
  const queued = filed ? enqueueLocalChange(queue, note.id, { localOnly: false }) : enqueue(queue, { action: 'create', noteId: note.id })
  if (!noteCopies.write(note.id, note)) throw notKeptStorageFull()
  if (!storedQueue.write(queued)) {
    noteCopies.remove(note.id)
    throw notKeptStorageFull()
  }
  try {
    await journalUnsentWork()
  } catch (error) {
    throw notKeptByJournal(error)
  }
  return note
}
