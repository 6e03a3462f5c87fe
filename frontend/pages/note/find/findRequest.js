// A note opened from the search dialog opens with the find bar holding the searched words: the
// layout leaves them here for the note page, which takes them once that note is shown.
import { shallowRef } from 'vue'

export const findRequest = shallowRef(null)

export function askToFind(noteId, words) {
  findRequest.value = words ? { noteId: String(noteId), words } : null
}

/** The words asked for `noteId`, once; nothing for another note. */
export function takeFindRequest(noteId) {
  const request = findRequest.value
  if (!request || request.noteId !== String(noteId)) return null
  findRequest.value = null
  return request.words
}
