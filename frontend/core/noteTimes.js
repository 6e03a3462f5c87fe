// When a note last changed, as a number to compare. The service and local copies may write times
// in different forms, so they are compared as moments; a note without a readable time counts as
// the oldest. Parsing is the bulk of comparing thousands of notes again at every change of the
// list, and a changed note arrives as a new record, so each record's moment is kept.
import { parseTime } from './dateFormat.js'

const moments = new WeakMap()

export function updatedTime(note) {
  const text = note.updated_at
  const known = moments.get(note)
  if (known !== undefined && known.text === text) return known.time
  // Date.parse reads a text as a new Date does, without making one for each of thousands of notes.
  const parsed = typeof text === 'string' ? Date.parse(text) : parseTime(text)?.getTime()
  const time = Number.isFinite(parsed) ? parsed : -Infinity
  moments.set(note, { text, time })
  return time
}
