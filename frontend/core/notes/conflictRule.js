// What a version conflict keeps. A note changed on this device and, meanwhile, elsewhere: the
// device that is saving keeps its text in the note, and the service's newer text, where saving
// would write over it, is kept as a new note beside it. One rule for the open note's save and for
// the offline replay; the two differ only in what they know of the text the edit started from.

import { formatDateTime } from '../dateFormat.js'

// The fields that hold the user's writing: the ones a save could lose.
const TEXT_FIELDS = ['title', 'content']

/** The copy's title: the service's title and when that version was written, as the note page shows times. */
export function conflictCopyTitle(title, changedAt, now = new Date()) {
  const when = formatDateTime(changedAt) || formatDateTime(now)
  return `${title || 'Untitled'} (conflict, ${when})`
}

/**
 * - `saving`: the fields this device sends (the open note: those changed; the replay: the queued
 *   copy's);
 * - `service`: the service's record, newer than the version the edit started from;
 * - `base`: the title and content the edit started from, or null where they are not known (the
 *   replay keeps only the version): then any text of the service that differs is kept.
 * Answers `send`, the fields to send again against the service's version, and `copy`, the new
 * note that keeps the service's text ({title, content, parent_id, type}), or null when saving
 * loses nothing of it (the other device changed only fields this one does not send, or wrote the
 * same text).
 */
export function resolveConflict({ saving, service, base = null, now = new Date() }) {
  const send = { ...saving, version: service.version }
  const overwritten = TEXT_FIELDS.some((field) => {
    const theirs = service[field]
    if (saving[field] === undefined || typeof theirs !== 'string' || theirs === saving[field]) return false
    return !base || theirs !== (base[field] ?? '')
  })
  if (!overwritten) return { send, copy: null }
  return {
    send,
    copy: {
      title: conflictCopyTitle(service.title, service.updated_at, now),
      content: service.content ?? '',
      parent_id: service.parent_id ?? null,
      type: 'note',
    },
  }
}
