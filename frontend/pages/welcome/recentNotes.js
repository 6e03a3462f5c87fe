// What the home page makes of the note list: the newest notes, and each card's snippet and age.
import { formatMonthDay, parseTime, timeAgo } from '../../core/dateFormat.js'
import { newestPicker } from '../../core/newestPicker.js'
import { updatedTime } from '../../core/noteTimes.js'

export const RECENT_LIMIT = 12
export const SNIPPET_LENGTH = 120

/**
 * The `limit` notes (notebooks left out) with the newest `updated_at`, newest first; notes of the
 * same time keep their list order. One pass over the list, since it may hold thousands of notes.
 */
export function recentNotes(list, limit = RECENT_LIMIT) {
  const picked = newestPicker(limit)
  for (const note of list) {
    if (note?.type === 'note') picked.offer(note, updatedTime(note))
  }
  return picked.items
}

/** The note's text without its markup, on one line; character references stay as they are. */
export function snippetOf(content) {
  if (!content) return ''
  const text = String(content)
    .replace(/<[^>]*>/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
  if (text.length <= SNIPPET_LENGTH) return text
  let cut = text.slice(0, SNIPPET_LENGTH)
  // Never half of a character that takes two code units.
  if (/[\ud800-\udbff]$/.test(cut)) cut = cut.slice(0, -1)
  return `${cut}…`
}

/** "Just now", "5m ago", "3h ago", "2d ago", or the day ("Mar 5") from a week on. */
export function ageOf(updatedAt, now = Date.now()) {
  const time = parseTime(updatedAt)
  if (!time) return ''
  return timeAgo(now - time.getTime(), { justNow: 'Just now', dateFromDays: 7 }) ?? formatMonthDay(time)
}
