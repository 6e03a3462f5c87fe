// Where the focus goes when a note is opened from a list (the notes tree, the search dialog): to
// the opened note's title field, once the note page shows that note. Left alone it would stay on
// a row that the page replaced, or fall to the page's body, where a screen reader says nothing.

const WAIT_MS = 10_000

const titleOf = (id) => document.querySelector(`.note-shown[data-note-id="${CSS.escape(String(id))}"] textarea.note-title`)

/**
 * Focuses the title field of note `id` as soon as it shows; gives up when the user clicks first.
 * The first look comes after the current task, once a closing dialog has handed its focus back.
 */
export function focusNoteTitle(id) {
  let observer = null
  let timer = null
  const stop = () => {
    observer?.disconnect()
    clearTimeout(timer)
    timer = null
    document.removeEventListener('pointerdown', stop, true)
  }
  const attempt = () => {
    const field = titleOf(id)
    if (!field || field.getClientRects().length === 0) return false
    stop()
    field.focus({ preventScroll: true })
    return true
  }
  document.addEventListener('pointerdown', stop, true)
  timer = setTimeout(stop, WAIT_MS)
  setTimeout(() => {
    if (!timer || attempt()) return
    observer = new MutationObserver(() => void attempt())
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['style', 'class', 'data-note-id'] })
  }, 0)
}
