// The page's own dialogs keep the keyboard inside them while they are open and hand the focus
// back when they close, as the component library's dialogs do: Tab and Shift+Tab go round the
// dialog's own controls instead of reaching the page under the overlay.
import { nextTick, onBeforeUnmount, watch } from 'vue'

const TABBABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]'

/** The controls inside `root` that Tab reaches, in document order. */
export function tabbables(root) {
  if (!root) return []
  return [...root.querySelectorAll(TABBABLE)].filter((element) => element.tabIndex >= 0 && element.getClientRects().length > 0)
}

/**
 * Ties the focus to the dialog element that the ref `dialog` holds while `isOpen()` is true. On
 * opening, the focus moves to `initialFocus()`, else to the dialog's first control, unless the
 * dialog took it itself; on closing, or when the component goes while open, it goes back to the
 * element that had it before, provided it was still in the dialog then. Answers the keydown
 * handler that the dialog element needs.
 */
export function useDialogFocus(dialog, isOpen, { initialFocus } = {}) {
  let opener = null

  function giveBack() {
    const back = opener
    opener = null
    const current = document.activeElement
    // A choice that moved the focus elsewhere (opening a note, say) keeps it there.
    const leftInDialog = !current || current === document.body || Boolean(dialog.value?.contains(current))
    if (back?.isConnected && leftInDialog) back.focus()
  }

  watch(
    isOpen,
    async (open) => {
      if (!open) {
        if (opener) giveBack()
        return
      }
      opener = document.activeElement
      await nextTick()
      const root = dialog.value
      if (!root || root.contains(document.activeElement)) return
      ;(initialFocus?.() ?? tabbables(root)[0] ?? root).focus()
    },
    { immediate: true },
  )
  onBeforeUnmount(() => {
    if (opener) giveBack()
  })

  return function onKeydown(event) {
    if (event.key !== 'Tab') return
    const controls = tabbables(dialog.value)
    const index = controls.indexOf(document.activeElement)
    const last = controls.length - 1
    const wraps = event.shiftKey ? index <= 0 : index === -1 || index === last
    if (!wraps) return
    event.preventDefault()
    controls.at(event.shiftKey ? -1 : 0)?.focus()
  }
}
