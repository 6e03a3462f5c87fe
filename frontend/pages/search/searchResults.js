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

/** The rows for `reply` (note records) and the trimmed `query`, with names from `storeNotes`. */
export function buildSearchResults(reply, query, storeNotes) {
  const folderNames = new Map()
  for (const item of storeNotes ?? []) {
    if (item.type === 'folder') folderNames.set(item.id, item.title || 'Untitled')
  }
  const needle = query.toLowerCase()
  const titled = []
  const others = []
  for (const note of Array.isArray(reply) ? reply : []) {
    if (note?.type !== 'note') continue
    const title = note.title || 'Untitled'
    const result = {
      id: note.id,
      title,
      snippet: snippetOf(plainText(note.content), query),
      folderName: note.parent_id ? folderNames.get(note.parent_id) ?? '' : '',
      titleMatch: (note.title ?? '').toLowerCase().includes(needle),
    }
    ;(result.titleMatch ? titled : others).push(result)
  }
  return titled.concat(others).slice(0, MAX_RESULTS)
}
