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
 * The queue once one entry has been dealt with: without it, or with `replacement` in its place
 * (a created note changed while its creation was on its way becomes an update of the new id).
 */
export function settleEntry(queue, noteId, replacement = null) {
  if (!replacement) return queue.filter((entry) => entry.noteId !== noteId)
  const settled = []
  for (const entry of queue) {
    if (entry.noteId === noteId) settled.push({ action: replacement.action, noteId: replacement.noteId })
    else if (entry.noteId !== replacement.noteId) settled.push(entry)
  }
  return settled
}

/**
 * What a replayed entry's failure means, from the reply's status (undefined without a reply):
 * - "stop": the service could not be reached or may take it later (no reply, 5xx, 401, 408,
 *   429); the entry stays queued and the replay of its kind stops;
 * - "refuse": refused for good (any other 4xx, and 409 for a creation, as the store treats a
 *   create): the entry leaves the queue and its note stays, marked with the service's text;
 * - "drop": a stale update (409): the entry leaves the queue and the service's record stands.
 */
export function replayFailureOutcome(action, status) {
  if (typeof status !== 'number' || status < 400 || status >= 500) return 'stop'
  if (status === 401 || status === 408 || status === 429) return 'stop'
  if (status === 409) return action === 'create' ? 'refuse' : 'drop'
  return 'refuse'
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
