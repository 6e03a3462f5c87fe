import { useRouter } from 'vue-router'
import { useNotesStore } from '../../core/notes/notesStore.js'
import { useTagsStore } from '../../core/stores/tags.js'

export const NEW_NOTEBOOK_TITLE = 'New Notebook'

/**
 * The sidebar's creations. A refused creation is written to the console and changes nothing, so
 * that no action of the sidebar ends in an unhandled rejection.
 */
export function useNoteActions() {
  const notes = useNotesStore()
  const tags = useTagsStore()
  const router = useRouter()

  /** Creates an empty note (at the root, or in `notebookId`) and opens it; `beforeOpen` runs first. */
  async function newNote(notebookId = null, beforeOpen = () => {}) {
    tags.clearFilter()
    const fields = { title: '', type: 'note' }
    if (notebookId) fields.parent_id = notebookId
    try {
      const note = await notes.createNote(fields)
      beforeOpen(note)
      await router.push(`/notes/${note.id}`)
    } catch (error) {
      console.error('Could not create the note:', error)
    }
  }

  /** Lists a new notebook; the page stays where it is. */
  async function newNotebook() {
    tags.clearFilter()
    try {
      await notes.createNote({ title: NEW_NOTEBOOK_TITLE, type: 'folder' })
    } catch (error) {
      console.error('Could not create the notebook:', error)
    }
  }

  return { newNote, newNotebook }
}
