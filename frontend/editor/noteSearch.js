export const NOTE_SUGGESTION_LIMIT = 10

/** Suggestion items of a note list: notes only (no notebooks), the first ten, "Untitled" for no title. */
export function noteSuggestionItems(list) {
  if (!Array.isArray(list)) return []
  return list
    .filter((note) => note?.type === 'note')
    .slice(0, NOTE_SUGGESTION_LIMIT)
    .map((note) => ({ id: note.id, label: note.title || 'Untitled' }))
}

/**
 * The note-link suggestion's search over `findNotes(query)`, which asks the service, not the
 * offline cache; any failure answers an empty list.
 */
export function createNoteSearch(findNotes) {
  return async (query) => {
    try {
      return noteSuggestionItems(await findNotes(query))
    } catch {
      return []
    }
  }
}
