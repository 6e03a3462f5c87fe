// A queued creation whose request reached the service but whose answer never came back (the
// program ended meanwhile) has made its note already; the service takes no idempotency key, so
// the replay looks for that note in the service's list before it sends the creation again.
// Only an identical note, made after the creation was queued, counts, and each note at most once;
// a note this device knew before it queued the creation cannot be that creation's.

// How far the service's clock may run behind this device's.
export const CLOCK_MARGIN_MS = 60000

const text = (value) => (typeof value === 'string' ? value : '')
const orNull = (value) => (value === undefined || value === null || value === '' ? null : value)

function sameNote(listed, body) {
  // A list that leaves out the content cannot show that the note is identical.
  if (typeof listed?.content !== 'string') return false
  return (
    text(listed.title) === text(body.title) &&
    listed.content === text(body.content) &&
    orNull(listed.parent_id) === orNull(body.parent_id) &&
    listed.type === body.type &&
    orNull(listed.icon) === orNull(body.icon)
  )
}

/**
 * The note of `listed` (the service's list) that the creation `body`, queued at `queuedAt`
 * (an ISO time of this device), would have made, leaving out the ids in `taken` and the notes
 * for which `knownBefore(id, queuedMs)` answers true; or null.
 */
export function findCreatedNote(listed, body, queuedAt, taken, knownBefore = () => false) {
  const queuedMs = Date.parse(queuedAt)
  if (!Number.isFinite(queuedMs)) return null
  for (const note of listed) {
    if (!note?.id || taken.has(note.id) || !sameNote(note, body)) continue
    const createdMs = Date.parse(note.created_at)
    if (Number.isFinite(createdMs) && createdMs >= queuedMs - CLOCK_MARGIN_MS && !knownBefore(note.id, queuedMs)) return note
  }
  return null
}
