// The lists of the sidebar, derived from the notes store's `notes` in one pass. Nothing here is
// stored: the layout derives them again whenever the store's list changes.

export const RECENT_COUNT = 5

const titleOf = (note) => note.title ?? ''

// Local copies and the service may write times in different forms, so they are compared parsed.
function updatedAt(note) {
  const time = Date.parse(note.updated_at)
  return Number.isNaN(time) ? -Infinity : time
}

/** Keeps `recent` the newest `RECENT_COUNT` notes seen so far, newest first; earlier ones win ties. */
function keepNewest(recent, note, time) {
  if (recent.length === RECENT_COUNT && time <= recent[recent.length - 1].time) return
  let at = recent.length
  while (at > 0 && recent[at - 1].time < time) at -= 1
  recent.splice(at, 0, { note, time })
  if (recent.length > RECENT_COUNT) recent.pop()
}

/**
 * The sidebar's lists: notebooks (the default one first, the others by title in the locale's
 * order), pinned notes, the five most recently updated notes, the root notes that are not pinned,
 * and each notebook's notes (pinned ones included) by notebook id. Pinned, root and notebook lists
 * keep the store's order.
 */
export function sidebarLists(notes, compare = new Intl.Collator().compare) {
  const notebooks = []
  const pinned = []
  const rootNotes = []
  const recent = []
  const notesByNotebook = new Map()
  for (const note of notes) {
    if (note.type === 'folder') {
      notebooks.push(note)
      continue
    }
    if (note.type !== 'note') continue
    if (note.is_pinned) pinned.push(note)
    keepNewest(recent, note, updatedAt(note))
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
  return { notebooks, pinned, recent: recent.map((entry) => entry.note), rootNotes, notesByNotebook }
}

/** The notes of one notebook from `sidebarLists`; an empty list for a notebook without notes. */
export const notesOfNotebook = (lists, notebookId) => lists.notesByNotebook.get(notebookId) ?? []
