// The note page gives each note back its place: the caret or selection and the scroll, in the
// rich view and in the Markdown view, kept in memory for the run when another note or page opens.
import { Selection, TextSelection } from '@tiptap/pm/state'
import { nextTick, onBeforeUnmount, onMounted } from 'vue'
import { onBeforeRouteLeave, onBeforeRouteUpdate } from 'vue-router'
import { onSessionCleared } from '../../core/sessionEvents.js'
import { createNotePlaces, mapOffset, mapPosition } from './notePlaces.js'

const places = createNotePlaces()
// Another account's notes are not this one's places.
onSessionCleared(() => places.clear())

function scrollParent(element) {
  for (let node = element?.parentElement; node; node = node.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(node).overflowY)) return node
  }
  return document.scrollingElement
}

const clamp = (value, max) => Math.max(0, Math.min(value, max))

/**
 * `root()` is the page's element; `editor()` the rich-text editor or null, `whenWhole()` a promise
 * of all of a long note being in it; `sourceField()` the Markdown view's field; `markdownView`,
 * `shownId` and `content` the page's refs.
 */
export function useNotePlace({ root, editor, whenWhole, sourceField, markdownView, shownId, content }) {
  // Where the focus was last inside the page: the body of either view, or elsewhere.
  let lastFocus = null
  const onFocusIn = (event) => {
    const field = sourceField()
    if (field && event.target === field) lastFocus = 'markdown'
    else if (editor()?.view.dom.contains(event.target)) lastFocus = 'rich'
    else lastFocus = null
  }
  onMounted(() => root()?.addEventListener('focusin', onFocusIn))
  onBeforeUnmount(() => root()?.removeEventListener('focusin', onFocusIn))

  function keep() {
    const id = shownId.value
    if (!id || !root()) return
    const place = { scroll: scrollParent(root()).scrollTop, focus: lastFocus }
    const instance = editor()
    if (!markdownView.value && instance && !instance.isDestroyed) {
      const { doc, selection } = instance.state
      place.rich = { doc, html: content.value, selection: selection.toJSON(), anchor: selection.anchor, head: selection.head }
    }
    const field = sourceField()
    if (markdownView.value && field) {
      place.markdown = { source: field.value, start: field.selectionStart, end: field.selectionEnd, direction: field.selectionDirection, scroll: field.scrollTop }
    }
    places.keep(id, place)
  }

  onBeforeRouteUpdate((to, from) => {
    if (to.params.id !== from.params.id) keep()
  })
  onBeforeRouteLeave(keep)

  const scrollBack = (place) => {
    scrollParent(root()).scrollTop = place.scroll
  }

  async function backInRich(place, isCurrent) {
    // The note's editor is made at the next render.
    await nextTick()
    await whenWhole()
    const instance = editor()
    if (!isCurrent() || markdownView.value || !instance || instance.isDestroyed) return
    const { doc } = instance.state
    let selection
    if (place.rich.html === content.value) {
      selection = Selection.fromJSON(doc, place.rich.selection)
    } else {
      // Another device changed the note: the nearest place that still exists.
      const before = doc.type.schema.nodeFromJSON(place.rich.doc.toJSON())
      const at = (pos) => doc.resolve(clamp(mapPosition(before, doc, pos), doc.content.size))
      selection = TextSelection.between(at(place.rich.anchor), at(place.rich.head))
    }
    instance.view.dispatch(instance.state.tr.setSelection(selection))
    if (place.focus === 'rich') instance.view.focus()
    scrollBack(place)
  }

  // The Markdown view has its text once the note is converted: `converted()` hears that.
  let pendingMarkdown = null
  async function converted() {
    const pending = pendingMarkdown
    pendingMarkdown = null
    if (!pending || !pending.isCurrent()) return
    await nextTick()
    const { place } = pending
    const field = sourceField()
    if (!field || !markdownView.value) return
    const text = field.value
    const same = place.markdown.source === text
    const at = (offset) => (same ? offset : mapOffset(place.markdown.source, text, offset))
    field.setSelectionRange(at(place.markdown.start), at(place.markdown.end), place.markdown.direction)
    field.scrollTop = place.markdown.scroll
    if (place.focus === 'markdown') field.focus({ preventScroll: true })
    scrollBack(place)
  }

  /**
   * Gives the note just shown its place back; `isCurrent()` turns false once another load began.
   * Answers whether the focus goes back into its body, so that the page puts it nowhere else.
   */
  function giveBack(isCurrent) {
    // Where the focus was in the note before is not where it is in this one.
    lastFocus = null
    const place = places.take(shownId.value)
    if (!place) return false
    if (markdownView.value && place.markdown) {
      pendingMarkdown = { place, isCurrent }
      return place.focus === 'markdown'
    }
    if (!markdownView.value && place.rich) {
      void backInRich(place, isCurrent)
      return place.focus === 'rich'
    }
    void nextTick(() => isCurrent() && scrollBack(place))
    return false
  }

  return { giveBack, converted }
}
