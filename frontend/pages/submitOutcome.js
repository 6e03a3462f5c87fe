// A failed submit is heard. On this program's engine a screen reader speaks where the focus goes
// and nothing that merely appears, and after a submit the focus is still in the form: so the
// error line itself, focusable, takes the focus. The form's fields carry `aria-invalid` with the
// error as their description, so that going back to one says why. A success line takes the focus
// only where the focus fell to the page meanwhile (the control that had it went away). Errors that
// come while the user types or edits do not use this: their alert leaves the focus with the user.
import { computed, onMounted, watch } from 'vue'

let lines = 0

/**
 * For a form whose outcome line `line()` answers (falsy while there is none); `failed(line)` tells
 * an error from a success. Answers the id for the line's element and the attributes for the
 * form's fields. The line's element also needs a tabindex of -1, the class "outcome-line" and its
 * text as its `aria-label`: the engine's focus event names only the focused object, and an alert
 * or status takes no name from what it holds.
 */
export function useSubmitOutcome(line, failed = () => true) {
  lines += 1
  const lineId = `outcome-line-${lines}`
  const failing = computed(() => Boolean(line()) && failed(line()))
  const fieldAttrs = computed(() => (failing.value ? { 'aria-invalid': 'true', 'aria-describedby': lineId } : {}))

  const focusLost = () => !document.activeElement || document.activeElement === document.body
  const focusLine = () => document.getElementById(lineId)?.focus()

  watch(
    line,
    (shown) => {
      if (shown && (failed(shown) || focusLost())) focusLine()
    },
    { flush: 'post' },
  )
  // A form shown anew with its line (the sign-in form after the device panel) takes the focus
  // that fell to the page as the view changed; one shown by the user (a tab) leaves it be.
  onMounted(() => {
    if (line() && focusLost()) focusLine()
  })

  return { lineId, fieldAttrs }
}
