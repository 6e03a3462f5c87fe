// Mounts the note editor for the note named by "?note=" the way a note page hosts it: its
// content from the notes store, every `update` saved through `updateNote`. Tests reach the
// editor, its events and the saves on `window.editorPage`.
import 'primeicons/primeicons.css'
import '../../../../frontend/styles/main.css'
import { createApp, h, ref } from 'vue'
import TiptapEditor from '../../../../frontend/editor/TiptapEditor.vue'
import { findNotes, resolveAttachmentSrc, uploadImage } from '../../../../frontend/pages/note/editorCalls.js'
import './harness.js'

const params = new URLSearchParams(window.location.search)
const noteId = params.get('note') ?? ''
// "?saveDelay=" saves only after a pause in typing, as the note page does; by default every
// update is saved at once.
const saveDelayMs = Number(params.get('saveDelay') ?? 0)
let saveTimer = null
const notes = window.core.useNotesStore()
const content = ref('')
const events = []
const saves = []
const component = ref(null)

// One save at a time; changes made meanwhile go out as one save of the latest content.
let saving = null
let pending = null
async function save(html) {
  pending = html
  if (saving) return
  while (pending !== null) {
    const next = pending
    pending = null
    saving = notes.updateNote(noteId, { content: next })
    try {
      saves.push((await saving)?.content ?? null)
    } finally {
      saving = null
    }
  }
}

async function start() {
  await window.core.useAuthStore().init()
  if (noteId) {
    await notes.fetchNote(noteId)
    content.value = notes.currentNote?.content ?? ''
  }
  createApp({
    render: () =>
      h(TiptapEditor, {
        ref: component,
        content: content.value,
        noteId,
        resolveSrc: resolveAttachmentSrc,
        uploadImage,
        findNotes,
        onUpdate(html) {
          events.push({ type: 'update', length: html.length })
          content.value = html
          if (!saveDelayMs) return void save(html)
          clearTimeout(saveTimer)
          saveTimer = setTimeout(() => {
            saveTimer = null
            void save(html)
          }, saveDelayMs)
        },
        onNavigateNote: (id) => events.push({ type: 'navigateNote', id }),
        onAttachmentUploaded: () => events.push({ type: 'attachmentUploaded' }),
      }),
  }).mount('#editor-app')
  window.editorPage = {
    events,
    saves,
    editor: () => component.value?.editor,
    // The HTML of the last `update` (or the content put in, before any).
    lastUpdate: () => content.value,
    focusEditor: () => component.value?.focusEditor(),
    setContent(html) {
      content.value = html
    },
    saved: () => !saving && pending === null && saveTimer === null,
  }
}

void start()
