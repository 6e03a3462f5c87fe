// The note that the note page shows. The page stays mounted from one note to the next: it saves
// what is pending before it loads another, removes a note left as it was made, and takes over a
// newer version that the background sync fetched unless it holds changes of its own.
import { computed, ref, watch } from 'vue'
import { isTemporaryId } from '../../core/notes/noteRecords.js'
import { isEmptyNote } from './autosave.js'
import { useNoteSaving } from './useNoteSaving.js'

/**
 * `noteId` is the route's note id (a ref); `flushEdits()` makes the editor raise a change it still
 * holds back; `onShown(isCurrent)` hears each note shown by a load, with `isCurrent()` false once
 * a later load has begun; `onTitleSet()` hears the title set from elsewhere than its field.
 */
export function useOpenNote({ notes, noteId, flushEdits, onShown, onTitleSet }) {
  // The note whose fields the page holds: '' until the route's note has loaded.
  const shownId = ref('')
  const title = ref('')
  const content = ref('')
  const markdownSource = ref('')
  // Grows at every load and every take-over of a newer version; a load also makes a new editor.
  const loadKey = ref(0)
  const editorKey = ref(0)

  let knownVersion = 0
  // The title and content of the version the page last took over or saved: where its edits start.
  let baseline = null
  let previousId = null
  let loadSerial = 0

  const sameNote = (a, b) => Boolean(a) && Boolean(b) && notes.resolveNoteId(a) === notes.resolveNoteId(b)
  const isLocalOnly = (id) => isTemporaryId(notes.resolveNoteId(id))

  const saving = useNoteSaving({
    notes,
    shownId: () => shownId.value,
    fields: () => ({ title: title.value, content: content.value }),
    baseline: () => baseline,
    onSaved: (record, conflict) => {
      if (record?.version) knownVersion = record.version
      if (record) baseline = { title: record.title ?? '', content: record.content ?? '' }
      if (conflict && record) takeOtherDevicesFields(record, conflict.userFields)
    },
    flushEdits,
  })

  // The open note as the store holds it, only while it is the note the page shows.
  const shownNote = computed(() => {
    const note = notes.currentNote
    return note && sameNote(note.id, shownId.value) ? note : null
  })
  // The shown note's id on the service: '' for a note that exists only here, which has no
  // attachments there.
  const serviceId = computed(() => (shownId.value && !isLocalOnly(shownId.value) ? notes.resolveNoteId(shownId.value) : ''))

  function takeFields(note) {
    title.value = note.title ?? ''
    content.value = note.content ?? ''
    markdownSource.value = note.content ?? ''
    knownVersion = note.version ?? 0
    baseline = { title: title.value, content: content.value }
    loadKey.value += 1
  }

  // The fields another device changed, from the record a save brought after a conflict; what the
  // user changed keeps the user's text.
  function takeOtherDevicesFields(record, userFields) {
    if (!userFields.has('title') && typeof record.title === 'string' && record.title !== title.value) {
      title.value = record.title
      onTitleSet()
    }
    if (!userFields.has('content') && typeof record.content === 'string' && record.content !== content.value) {
      content.value = record.content
      markdownSource.value = record.content
    }
  }

  // Between two notes only: a note left as it was made goes, unless something of it is still
  // on its way or kept here.
  function cleanUp(leftId, nextId) {
    if (!leftId || sameNote(leftId, nextId) || !sameNote(shownId.value, leftId)) return
    if (notes.offline || notes.hasPendingMutation(leftId)) return
    const entry = notes.notes.find((note) => sameNote(note.id, leftId))
    if (!entry || entry.type === 'folder') return
    if (!isEmptyNote(title.value, content.value)) return
    const cached = notes.getCachedNoteData(leftId)
    if (cached && !isEmptyNote(cached.title, cached.content)) return
    notes.deleteNote(leftId).catch(() => {})
  }

  async function load(id) {
    const serial = ++loadSerial
    void saving.flush()
    cleanUp(previousId, id)
    // The editor of the note left goes now, so that it never parses the next note's body.
    shownId.value = ''
    if (!id) return
    previousId = id
    await notes.fetchNote(id)
    // The route moved on meanwhile: that load speaks for it.
    if (serial !== loadSerial) return
    const note = notes.currentNote
    if (!note || !sameNote(note.id, id)) return
    editorKey.value += 1
    shownId.value = id
    takeFields(note)
    onShown(() => serial === loadSerial)
  }

  watch(
    noteId,
    (id, before) => {
      // The replay gave the open note its service id: it is still the same note.
      if (before && id && before !== id && notes.resolveNoteId(before) === id && sameNote(shownId.value, before)) {
        saving.rename(before, id)
        shownId.value = id
        previousId = id
        return
      }
      void load(id)
    },
    { immediate: true },
  )

  // What the background sync fetched comes in, unless the page holds changes of its own.
  watch(
    () => notes.currentNote?.version,
    (version) => {
      const note = shownNote.value
      if (!note || !version || version === knownVersion) return
      if (saving.holdsChanges(shownId.value)) return
      takeFields(note)
      onTitleSet()
    },
  )

  return { shownId, shownNote, serviceId, title, content, markdownSource, loadKey, editorKey, saving }
}
