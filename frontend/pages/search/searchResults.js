// Turns the service's search reply into the dialog's rows: notes only, a short snippet around
// the first match, each note's notebook, title matches first.

export const MAX_RESULTS = 20
const BEFORE_MATCH = 40
const AFTER_MATCH = 60
const LEADING_TEXT = 100

/** The note's content as plain text: tags dropped, character references turned into blanks. */
export function plainText(content) {
  return (content ?? '').replace(/<[^>]*>/g, '').replace(/&[^;]*;/g, ' ')
}

/** The text around the first match of `query`, or the text's start when it does not match. */
export function snippetOf(text, query) {
  const at = text.toLowerCase().indexOf(query.toLowerCase())
  if (at >= 0) {
    const start = Math.max(0, at - BEFORE_MATCH)
    const end = Math.min(text.length, at + query.length + AFTER_MATCH)
    return (start > 0 ? '...' : '') + text.slice(start, end) + (end < text.length ? '...' : '')
  }
  if (!text) return ''
  return text.length > LEADING_TEXT ? `${text.slice(0, LEADING_TEXT)}...` : text
}

/**
 * The rows for `reply` (note records) and the trimmed `query`, with names from `storeNotes`.
 * The order needs only the titles, so the plain text and snippet are made for the kept rows
 * alone: a reply of thousands of long notes costs a pass over their titles.
 */
export function buildSearchResults(reply, query, storeNotes) {
  const needle = query.toLowerCase()
  const titled = []
  const others = []
  for (const note of Array.isArray(reply) ? reply : []) {
    if (note?.type !== 'note') continue
    if ((note.title ?? '').toLowerCase().includes(needle)) {
      titled.push(note)
      if (titled.length === MAX_RESULTS) break
    } else if (others.length < MAX_RESULTS) {
      others.push(note)
    }
  }
  const folderNames = new Map()
  for (const item of storeNotes ?? []) {
    if (item.type === 'folder') folderNames.set(item.id, item.title || 'Untitled')
  }
  const row = (note, titleMatch) => ({
    id: note.id,
    title: note.title || 'Untitled',
    snippet: snippetOf(plainText(note.content), query),
    folderName: note.parent_id ? folderNames.get(note.parent_id) ?? '' : '',
    titleMatch,
  })
  const rows = titled.map((note) => row(note, true))
  for (const note of others.slice(0, MAX_RESULTS - rows.length)) rows.push(row(note, false))
  return rows
}
