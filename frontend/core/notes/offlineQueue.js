// The queue of offline note changes: at most one entry per note, oldest first. Pure functions
// over the list of `OfflineMutation` entries; the notes store reads and writes the stored copy.

import { failureStatus } from '../httpError.js'

/** @typedef {import('../records.js').OfflineMutation} OfflineMutation */

export const hasEntryFor = (queue, noteId) => queue.some((entry) => entry.noteId === noteId)

const isVersion = (value) => Number.isInteger(value) && value > 0

// An entry as stored: an update keeps the version its edit started from, when it has one.
function entryOf({ action, noteId, version }) {
  return action === 'update' && isVersion(version) ? { action, noteId, version } : { action, noteId }
}

/**
 * Adds an entry, replacing any entry of the same note and moving it to the end.
 * @param {OfflineMutation[]} queue
 * @param {OfflineMutation} entry
 * @returns {OfflineMutation[]}
 */
export function enqueue(queue, entry) {
  return [...queue.filter((other) => other.noteId !== entry.noteId), entryOf(entry)]
}

/**
 * Queues a local change of a note. A note that exists only locally keeps (or gets) a "create"
 * entry, which carries every later change with it; any other note gets an "update", which keeps
 * the `version` its first queued edit started from (so the service can tell that the note changed
 * meanwhile). An update queued without one stays without: it is sent as it always was.
 */
export function enqueueLocalChange(queue, noteId, { localOnly, version }) {
  const pending = queue.find((entry) => entry.noteId === noteId)
  if (pending?.action === 'create') return queue
  if (localOnly) return enqueue(queue, { action: 'create', noteId })
  return enqueue(queue, { action: 'update', noteId, version: pending ? pending.version : version })
}

/** The queue with the note's update now based on `version` (the service's answer it holds). */
export function rebaseEntry(queue, noteId, version) {
  return queue.map((entry) => (entry.noteId === noteId && entry.action === 'update' ? entryOf({ ...entry, version }) : entry))
}

/**
 * The queue once one entry has been dealt with: without it, or with `replacement` in its place
 * (a created note changed while its creation was on its way becomes an update of the new id).
 */
export function settleEntry(queue, noteId, replacement = null) {
  if (!replacement) return queue.filter((entry) => entry.noteId !== noteId)
  const settled = []
  for (const entry of queue) {
    if (entry.noteId === noteId) settled.push(entryOf(replacement))
    else if (entry.noteId !== replacement.noteId) settled.push(entry)
  }
  return settled
}

/**
 * What a failure means, by the status of its reply, and what the replay then does with its entry:
 * - "unreachable": no answer (network error, time-out, 5xx, a 2xx body that is not JSON, as a
 *   captive portal sends, or one that is not the list or the note asked for): the entry stays
 *   queued and the replay of its kind stops;
 * - "transient": answered, but the same change may go through later (401, 408, 429, and any
 *   other status outside 400-499): as "unreachable" for the replay;
 * - "conflict": 409, a stale version: a stale update is settled by the conflict rule, which keeps
 *   the service's text as a copy and sends the queued one again ("resolve"); a creation is
 *   refused for good, as the store treats a create;
 * - "refused": turned down for good (any other 4xx): the entry leaves the queue and its note
 *   stays, marked with the service's text ("refuse").
 */
const FAILURES = {
  unreachable: { create: 'stop', update: 'stop' },
  transient: { create: 'stop', update: 'stop' },
  conflict: { create: 'refuse', update: 'resolve' },
  refused: { create: 'refuse', update: 'refuse' },
}

function failureKind(status) {
  if (status === undefined || status === 0 || status >= 500) return 'unreachable'
  if (status === 409) return 'conflict'
  if (status === 401 || status === 408 || status === 429) return 'transient'
  if (status >= 400) return 'refused'
  return 'transient'
}

/** How a failed change is treated: "unreachable", "transient", "conflict" or "refused". */
export const classifyFailure = (error) => failureKind(failureStatus(error))

/** What the replay does with an entry whose request failed with `status` (undefined without a reply). */
export const replayFailureOutcome = (action, status) => FAILURES[failureKind(typeof status === 'number' ? status : undefined)][action]

/** Keeps only well-formed entries, first one per note, from whatever storage held. */
export function sanitizeQueue(value) {
  if (!Array.isArray(value)) return []
  const seen = new Set()
  const queue = []
  for (const entry of value) {
    if (!entry || (entry.action !== 'create' && entry.action !== 'update')) continue
    if (typeof entry.noteId !== 'string' || seen.has(entry.noteId)) continue
    seen.add(entry.noteId)
    queue.push(entryOf(entry))
  }
  return queue
}
