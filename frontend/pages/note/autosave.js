// The note page's save path: edits wait for a pause in typing, then go out in one update; each
// note has at most one save on its way, and after a conflict (the store then keeps the other
// device's text where this save would write over it) it is sent again against the newer version. The clock and the store's update come in from outside, so every sequence can be played
// with fake timers.

import { systemClock } from '../../core/clock.js'
import { isConflict } from '../../core/httpError.js'
import { isKeptForNextSignIn } from '../../core/sessionEvents.js'

export const SAVE_DELAY_MS = 1000

// A note changed elsewhere again and again while it is being saved: after this many conflicts in a
// row the save shows as failed and its fields wait for the next edit.
export const MAX_CONFLICTS = 3

// Per note, for the whole page (not one page instance): the fields not sent yet, the save chain,
// and the fields of the save on its way. A page that goes and comes back finds its note's chain.
const sharedEntries = new Map()

const isEmpty = (fields) => !fields || Object.keys(fields).length === 0

/**
 * Makes the save engine of one page.
 * - `update(id, fields, { reportConflict: true, base })`: the store's update; answers the saved (or
 *   locally kept) record, rejects with the 409 after a conflict (carrying the service's text as
 *   `serviceText`, the `base` of the next try; the first goes without), with a refusal, and when
 *   the session ended first (the store then keeps the fields for its account).
 * - `routeId()`: the note id the page shows now; a timer for another note sends nothing.
 * - `onSaved(id, record, conflict)`, `onFailed(id, error)`, `onChange()`: what the page shows;
 *   `conflict` is null, or after a conflict {userFields}: the fields the user changed.
 */
export function createAutosave({
  update,
  routeId = () => '',
  onSaved = () => {},
  onFailed = () => {},
  onChange = () => {},
  clock = systemClock,
  delayMs = SAVE_DELAY_MS,
  entries = sharedEntries,
}) {
  // The page's one scheduled save: a note id and its timer.
  let scheduled = null

  function entryOf(id) {
    let entry = entries.get(id)
    if (!entry) {
      entry = { fields: {}, sending: null, queued: false, busy: false, chain: Promise.resolve() }
      entries.set(id, entry)
    }
    return entry
  }

  function stopTimer() {
    if (!scheduled) return
    clock.clearTimeout(scheduled.timer)
    scheduled = null
  }

  // Sends the note's fields through its chain: at once when no save of the note is on its way
  // (so it leaves before anything the caller does next), else after it, with the version that
  // save brought and whatever was typed until then.
  function send(id) {
    const entry = entryOf(id)
    if (entry.queued || isEmpty(entry.fields)) return entry.chain
    const run = () => {
      entry.queued = false
      if (isEmpty(entry.fields)) return undefined
      const fields = entry.fields
      entry.fields = {}
      return attempt(id, entry, fields)
    }
    entry.queued = true
    entry.chain = entry.busy ? entry.chain.then(run) : Promise.resolve(run())
    onChange()
    return entry.chain
  }

  async function attempt(id, entry, first) {
    entry.busy = true
    try {
      await sendWithRetry(id, entry, first)
    } finally {
      entry.busy = false
      onChange()
    }
  }

  async function sendWithRetry(id, entry, first) {
    let fields = first
    let conflicts = 0
    let base
    for (;;) {
      entry.sending = fields
      onChange()
      try {
        const record = await update(id, fields, base ? { reportConflict: true, base } : { reportConflict: true })
        entry.sending = null
        // After a conflict the record holds another device's changes: the page shows those of
        // them that the user has not changed (sent now, or typed since).
        onSaved(id, record, conflicts > 0 ? { userFields: new Set([...Object.keys(fields), ...Object.keys(entry.fields)]) } : null)
        onChange()
        return
      } catch (error) {
        entry.sending = null
        // The store kept these fields for the account whose session ended: sent, they would go
        // with the next session.
        if (isKeptForNextSignIn(error)) {
          onFailed(id, error)
          onChange()
          return
        }
        // Put back under anything typed since, so the newer text wins.
        fields = { ...fields, ...entry.fields }
        entry.fields = {}
        if (isConflict(error) && conflicts < MAX_CONFLICTS) {
          conflicts += 1
          base = error.serviceText
          continue
        }
        entry.fields = fields
        onFailed(id, error)
        onChange()
        return
      }
    }
  }

  /** Merges `fields` into the note's unsent fields and sends them after the pause. */
  function schedule(id, fields) {
    if (!id) return
    const other = scheduled && scheduled.id !== id ? scheduled.id : null
    stopTimer()
    // Typed into another note within its pause: that goes now.
    if (other) void send(other)
    const entry = entryOf(id)
    entry.fields = { ...entry.fields, ...fields }
    const timer = clock.setTimeout(() => {
      if (scheduled?.timer !== timer) return
      // The note may have taken its service id meanwhile.
      const target = scheduled.id
      scheduled = null
      if (routeId() === target) void send(target)
    }, delayMs)
    scheduled = { id, timer }
    onChange()
  }

  /** Sends every note's unsent fields at once; answers when they are all through. */
  function flush() {
    stopTimer()
    const runs = []
    for (const [id, entry] of entries) {
      if (!isEmpty(entry.fields)) runs.push(send(id))
      else runs.push(entry.chain)
    }
    return Promise.all(runs).then(() => undefined)
  }

  /** Sends `fields` (the page's title and content) with the note's unsent ones, at once. */
  function saveNow(id, fields) {
    if (!id) return Promise.resolve()
    if (scheduled?.id === id) stopTimer()
    const entry = entryOf(id)
    entry.fields = { ...entry.fields, ...fields }
    return send(id)
  }

  /** True while the note has fields not sent yet or a save on its way. */
  function holdsChanges(id) {
    const entry = entries.get(id)
    return Boolean(entry && (!isEmpty(entry.fields) || entry.busy || entry.queued))
  }

  /** True while any note's save is on its way or waits its turn. */
  function busy() {
    for (const entry of entries.values()) if (entry.busy || entry.queued) return true
    return false
  }

  /** The note got its service id: what it holds goes on under the new id. */
  function rename(from, to) {
    const entry = entries.get(from)
    if (!entry || from === to) return
    const target = entryOf(to)
    target.fields = { ...entry.fields, ...target.fields }
    entry.fields = {}
    if (scheduled?.id === from) scheduled.id = to
  }

  /**
   * What would die with the page: per note, the fields of the save on its way under the unsent
   * ones. Nothing is sent afterwards; the caller keeps them.
   */
  function takeUnsent() {
    stopTimer()
    const unsent = []
    for (const [id, entry] of entries) {
      const fields = { ...(entry.sending ?? {}), ...entry.fields }
      entry.fields = {}
      if (!isEmpty(fields)) unsent.push([id, fields])
    }
    return unsent
  }

  /** Forgets the page's timer; unsent fields stay with their note. */
  function dispose() {
    stopTimer()
  }

  return { schedule, flush, saveNow, holdsChanges, busy, rename, takeUnsent, dispose }
}

// Content a note can hold without any text: none of it makes the note empty.
const CONTENT_WITHOUT_TEXT = /<(img|table|hr)\b|<[a-z]+\b[^>]*\bdata-(math-block|math-inline|mermaid|note-link)\b/i

/** True for a note left as it was made: no title (or "Untitled"), and a body with nothing in it. */
export function isEmptyNote(title, content) {
  const name = String(title ?? '').trim()
  if (name !== '' && name !== 'Untitled') return false
  const body = String(content ?? '')
  if (CONTENT_WITHOUT_TEXT.test(body)) return false
  return body.replace(/<[^>]*>/g, '').trim() === ''
}
