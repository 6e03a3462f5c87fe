// Find in the note: the find bar's state and keys on the note page. It searches the body the
// page shows, the editor or the Markdown view's field, never the rest of the window.
import { computed, nextTick, onMounted, onUnmounted, ref, watch } from 'vue'
import { matchCountText, stepMatch } from '../../../core/textMatches.js'
import { editorFind } from '../../../editor/findInNote.js'
import { sourceFind } from './sourceFind.js'

const NONE = { count: 0, current: -1 }

/**
 * `markdownView` and `markdownSource` are the page's refs; `getEditor()` the editor shown, or
 * nothing; `getSourceField()` the Markdown view's field.
 */
export function useNoteFind({ markdownView, markdownSource, getEditor, getSourceField }) {
  const open = ref(false)
  const query = ref('')
  const count = ref(0)
  const current = ref(-1)
  // Grows at each request to put the focus in the bar's field.
  const focusRequest = ref(0)
  const countText = computed(() => matchCountText(query.value, current.value, count.value))

  let target = null
  let stopListening = null

  function take(state) {
    count.value = state.count
    current.value = state.current
  }

  function release() {
    stopListening?.()
    stopListening = null
    const was = target
    target = null
    return was
  }

  function attach() {
    release()?.clear()
    if (markdownView.value) {
      const field = getSourceField()
      target = field ? sourceFind(field) : null
    } else {
      const editor = getEditor()
      target = editor && !editor.isDestroyed ? editorFind(editor) : null
    }
    stopListening = target?.onChange?.(take) ?? null
    take(target ? target.search(query.value) : NONE)
  }

  /** Opens the bar, with `words` in its field when given, and shows the first match. */
  async function openBar(words) {
    if (typeof words === 'string') query.value = words
    focusRequest.value += 1
    if (open.value && typeof words !== 'string') return
    open.value = true
    await nextTick()
    attach()
  }

  function step(by) {
    if (!open.value) return void openBar()
    if (!target || count.value === 0) return
    take(target.show(stepMatch(current.value, count.value, by)))
  }

  function setQuery(words) {
    query.value = words
    if (target) take(target.search(words))
  }

  /** Closes the bar and leaves the caret on the current match, in the body. */
  function close() {
    if (!open.value) return
    open.value = false
    const was = release()
    take(NONE)
    was?.select()
    was?.clear()
  }

  // The other view, or another note's editor, is searched as it comes.
  watch([markdownView, getEditor], () => {
    if (open.value) void nextTick(attach)
  })
  watch(
    markdownSource,
    () => {
      if (open.value && markdownView.value && target) take(target.refresh())
    },
    { flush: 'post' },
  )

  function onKeydown(event) {
    if (event.defaultPrevented || event.altKey || event.isComposing || typeof event.key !== 'string') return
    const mod = event.ctrlKey || event.metaKey
    const key = event.key.toLowerCase()
    if (mod && !event.shiftKey && key === 'f') {
      event.preventDefault()
      void openBar()
    } else if ((key === 'f3' && !mod) || (mod && key === 'g')) {
      event.preventDefault()
      step(event.shiftKey ? -1 : 1)
    }
  }
  onMounted(() => document.addEventListener('keydown', onKeydown))
  onUnmounted(() => {
    document.removeEventListener('keydown', onKeydown)
    release()
  })

  return { open, query, countText, count, focusRequest, openBar, step, setQuery, close }
}
