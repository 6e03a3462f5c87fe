// How records from the service, and the replay's outcomes, become the notes store's records: a
// refused note keeps its local copy, an older revision never replaces a newer one, a queued note
// keeps its local changes. Each function answers a record and changes nothing; the store stores
// what it answers. `local` is the account's local state (localState.js), `isQueued(id)` whether
// the queue holds the note, and `copyOf(id)` the newest local copy of a note, read only when needed.

import { isOlderRevision, keepLocalChanges, pick } from './noteRecords.js'

/**
 * A record from the service as the store should hold it, against the copy `held` here: a refused
 * note keeps its local copy, an older revision is ignored, a queued note keeps its local changes.
 */
export function adoptRecord(record, held, { local, isQueued, copyOf }) {
  if (!record?.id) return record
  if (local.isRefused(record.id)) return held ?? copyOf(record.id) ?? record
  if (isOlderRevision(record, held)) return held
  return isQueued(record.id) ? keepLocalChanges(record, copyOf(record.id)) : record
}

// Whether two records hold the same fields with the same plain values.
function sameRecord(a, b) {
  const keys = Object.keys(a)
  if (keys.length !== Object.keys(b).length) return false
  return keys.every((key) => Object.hasOwn(b, key) && a[key] === b[key] && (a[key] === null || typeof a[key] !== 'object'))
}

/**
 * A list answer as of now. The service read the list when the request went out: a note this
 * store gained meanwhile (created or restored here, or named by a later answer) stays, and one it
 * gave up meanwhile (deleted here, or dropped by a later answer) does not come back.
 */
export function listAsOfNow(list, heldAtRequest, current) {
  const held = new Set(current.map((note) => note.id))
  const listed = new Set(list.map((note) => note?.id))
  const givenUp = (id) => heldAtRequest.has(id) && !held.has(id)
  const gained = current.filter((note) => !heldAtRequest.has(note.id) && !listed.has(note.id))
  return [...list.filter((note) => !givenUp(note?.id)), ...gained]
}

/**
 * The service's list with every note's local state, against `current` (the list held here) and
 * `queue`: refused, queued and local-only notes. A note that the answer gives unchanged stays the
 * record already held, so that a sync which changes nothing leaves the pages' rows, and what they
 * keep per record, as they were.
 */
export function withLocalState(list, current, queue, { local, copyOf }) {
  const pending = new Set(queue.map((entry) => entry.noteId))
  const held = new Map(current.map((note) => [note.id, note]))
  const view = { local, isQueued: (id) => pending.has(id), copyOf }
  const answered = new Set()
  const adopted = list.map((note) => {
    answered.add(note?.id)
    const previous = held.get(note?.id) ?? null
    const record = adoptRecord(note, previous, view)
    return previous && record && record !== previous && sameRecord(record, previous) ? previous : record
  })
  const localOnly = (id) => (pending.has(id) || local.isRefused(id)) && !answered.has(id)
  return [...adopted, ...current.filter((note) => localOnly(note.id))]
}

/**
 * A successful save's answer as the store should hold it, or null when a later save's answer
 * already holds a newer revision than `answer` (then `held` stands). While the note is queued (an
 * earlier save went offline meanwhile) its queued fields stay, and the fields sent are the answer's.
 */
export function savedRecord(answer, sentFields, held, { isQueued, copyOf }, id) {
  if (isOlderRevision(answer, held)) return null
  if (!isQueued(id)) return answer
  return { ...keepLocalChanges(answer, copyOf(id)), ...pick(answer, sentFields) }
}

/** A replayed change's answer; a note changed on its way keeps that change (`copy`) on top. */
export const replayedRecord = (answer, changedMeanwhile, copy) => (changedMeanwhile ? keepLocalChanges(answer, copy) : answer)

/** A note whose queued change was refused for good: its local copy, with the service's text. */
export const refusedRecord = (id, copy, text) => ({ ...(copy ?? { id }), syncError: text })
