// The lists of the sidebar, derived from the notes store's `notes` in one pass. Nothing here is
// stored: the layout derives them again whenever the store's list changes.

import { newestPicker } from '../../core/newestPicker.js'
import { updatedTime } from '../../core/noteTimes.js'

export const RECENT_COUNT = 5

const titleOf = (note) => note.title ?? ''

/**
 * The sidebar's lists: notebooks (the default one first, the others by title in the locale's
 * order), pinned notes, the five most recently updated notes, the root notes that are not pinned,
 * and each notebook's notes (pinned ones included) by notebook id. Pinned, root and notebook lists
 * keep the store's order. The lists hold the entries of `notes` themselves.
 */
export function sidebarLists(notes, { compare = defaultCompare() } = {}) {
  const notebooks = []
  const pinned = []
  const rootNotes = []
  const recent = newestPicker(RECENT_COUNT)
  const notesByNotebook = new Map()
  for (const note of notes) {
    if (note.type === 'folder') {
      notebooks.push(note)
      continue
    }
    if (note.type !== 'note') continue
    if (note.is_pinned) pinned.push(note)
    recent.offer(note, updatedTime(note))
    if (!note.parent_id) {
      if (!note.is_pinned) rootNotes.push(note)
      continue
    }
    const siblings = notesByNotebook.get(note.parent_id)
    if (siblings) siblings.push(note)
    else notesByNotebook.set(note.parent_id, [note])
  }
  notebooks.sort((a, b) => {
    if (Boolean(a.is_default) !== Boolean(b.is_default)) return a.is_default ? -1 : 1
    return compare(titleOf(a), titleOf(b))
  })
  return { notebooks, pinned, recent: recent.items, rootNotes, notesByNotebook }
}

let collator = null
// One collator for the page: making one is far slower than comparing with it.
function defaultCompare() {
  collator ??= new Intl.Collator()
  return collator.compare
}

// One empty list for every notebook without notes, so that its row's list stays the same.
const NO_NOTES = Object.freeze([])

/** The notes of one notebook from `sidebarLists`; an empty list for a notebook without notes. */
export const notesOfNotebook = (lists, notebookId) => lists.notesByNotebook.get(notebookId) ?? NO_NOTES
