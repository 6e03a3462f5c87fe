// The queue of offline note changes: at most one entry per note, oldest first. Pure functions
// over the list of `OfflineMutation` entries; the notes store reads and writes the stored copy.

export const hasEntryFor = (queue, noteId) => queue.some((entry) => entry.noteId === noteId)

/** Adds an entry, replacing any entry of the same note and moving it to the end. */
export function enqueue(queue, entry) {
  return [...queue.filter((other) => other.noteId !== entry.noteId), { action: entry.action, noteId: entry.noteId }]
}

/**
 * Queues a local change of a note. A note that exists only locally keeps (or gets) a "create"
 * entry, which carries every later change with it; any other note gets an "update".
 */
export function enqueueLocalChange(queue, noteId, { localOnly }) {
  const pending = queue.find((entry) => entry.noteId === noteId)
  if (pending?.action === 'create') return queue
  return enqueue(queue, { action: localOnly ? 'create' : 'update', noteId })
}

/**
 * What stays queued after a replay: every entry of the queue as it is now, except those the
 * replay handled. An entry whose note changed again while the replay ran stays, since that change
 * has not been sent.
 */
export function remainingAfterReplay(currentQueue, handled, changedMeanwhile) {
  return currentQueue.filter((entry) => !handled.has(entry.noteId) || changedMeanwhile.has(entry.noteId))
}

/** Keeps only well-formed entries, first one per note, from whatever storage held. */
export function sanitizeQueue(value) {
  if (!Array.isArray(value)) return []
  const seen = new Set()
  const queue = []
  for (const entry of value) {
    if (!entry || (entry.action !== 'create' && entry.action !== 'update')) continue
    if (typeof entry.noteId !== 'string' || seen.has(entry.noteId)) continue
    seen.add(entry.noteId)
    queue.push({ action: entry.action, noteId: entry.noteId })
  }
  return queue
}
