// A failed submit is heard. On this program's engine a screen reader speaks where the focus goes
// and nothing that merely appears, and after a submit the focus is still in the form: so the
// error line itself, focusable, takes the focus. The form's fields carry `aria-invalid` with the
// error as their description, so that going back to one says why. A success line takes the focus
// only where the focus fell to the page meanwhile (the control that had it went away). Errors that
// come while the user types or edits do not use this: their alert leaves the focus with the user.
import { computed, onMounted, watch } from 'vue'

let lines = 0

/** Whether the focus is on nothing but the page: the control that had it went or was disabled. */
export const focusFellToPage = () => !document.activeElement || document.activeElement === document.body

/** A fresh id for an outcome line. */
export function outcomeLineId() {
  lines += 1
  return `outcome-line-${lines}`
}

/**
 * For a form whose outcome line `line()` answers (falsy while there is none); `failed(line)` tells
 * an error from a success. Answers the id for the line's element and the attributes for the
 * form's fields. The line's element also needs a tabindex of -1, the class "outcome-line" and
 * itself as its description (`aria-describedby` its own id): the engine's focus event tells only
 * the focused object's name and description, and an alert takes no name from what it holds.
 */
export function useSubmitOutcome(line, failed = () => true) {
  const lineId = outcomeLineId()
  const failing = computed(() => Boolean(line()) && failed(line()))
  const fieldAttrs = computed(() => (failing.value ? { 'aria-invalid': 'true', 'aria-describedby': lineId } : {}))

  const focusLine = () => document.getElementById(lineId)?.focus()

  watch(
    line,
    (shown) => {
      if (shown && (failed(shown) || focusFellToPage())) focusLine()
    },
    { flush: 'post' },
  )
  // A form shown anew with its line (the sign-in form after the device panel) takes the focus
  // that fell to the page as the view changed; one shown by the user (a tab) leaves it be.
  onMounted(() => {
    if (line() && focusFellToPage()) focusLine()
  })

  return { lineId, fieldAttrs }
}
