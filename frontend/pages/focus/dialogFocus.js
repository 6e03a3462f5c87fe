// Dialogs keep the keyboard inside them while they are open and hand the focus back when they
// close: Tab and Shift+Tab go round the dialog's own controls instead of reaching the page under
// the overlay.
import { nextTick, onBeforeUnmount, onMounted, watch } from 'vue'

const TABBABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]'

// The component library's guard elements around a dialog's content, which Tab must not rest on.
const LIBRARY_GUARD = '[data-p-hidden-focusable="true"]'

/** The controls inside `root` that Tab reaches, in document order. */
function tabbables(root) {
  if (!root) return []
  return [...root.querySelectorAll(TABBABLE)].filter(
    (element) => element.tabIndex >= 0 && !element.matches(LIBRARY_GUARD) && element.getClientRects().length > 0,
  )
}

/** Turns a Tab that would leave `root` round to its other end. */
function keepTabIn(root, event) {
  if (event.key !== 'Tab') return
  const controls = tabbables(root)
  const index = controls.indexOf(document.activeElement)
  const last = controls.length - 1
  const wraps = event.shiftKey ? index <= 0 : index === -1 || index === last
  if (!wraps) return
  event.preventDefault()
  controls.at(event.shiftKey ? -1 : 0)?.focus()
}

/**
 * For the component library's modal dialogs, while the component that calls it is mounted. Their
 * own trap sends Tab to guard elements before and after the content, whose handlers now and then
 * leave the focus on an invisible guard or back where it was; Tab is kept among the dialog's
 * controls here before it gets that far.
 */
export function useLibraryDialogTabs() {
  const onKeydown = (event) => {
    const dialog = document.activeElement?.closest?.('.p-dialog[aria-modal="true"]')
    if (dialog) keepTabIn(dialog, event)
  }
  onMounted(() => document.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => document.removeEventListener('keydown', onKeydown))
}

/**
 * For a component-library dialog whose close button is hidden, on its `show`: the library would
 * give its first focus to that button and so leave the focus behind the overlay. The focus goes
 * to `target()`, else to the dialog itself (which needs a tabindex of -1), once the library has
 * noted where the focus was, so that it hands it back on closing. A plain focus() draws the ring
 * for keyboard users only, as the look of a dialog opened with the mouse stays as it was.
 */
export const focusShownDialog =
  (target = () => null) =>
  () =>
    nextTick(() => {
      const dialog = [...document.querySelectorAll('.p-dialog[aria-modal="true"]')].at(-1)
      ;(target() ?? dialog)?.focus()
    })

/**
 * For the page's own dialogs: ties the focus to the dialog element that the ref `dialog` holds
 * while `isOpen()` is true. On opening, the focus moves to `initialFocus()`, else to the dialog's
 * first control, unless the dialog took it itself; on closing, or when the component goes while
 * open, it goes back to the element that had it before, provided it was still in the dialog then.
 * Answers the keydown handler that the dialog element needs.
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

  return (event) => keepTabIn(dialog.value, event)
}
