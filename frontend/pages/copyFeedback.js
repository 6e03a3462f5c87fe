// Feedback that shows for a while after an action: a copy button's check, a toast. Each new
// action starts the wait again, on the page's clock.
import { ref } from 'vue'
import { systemClock } from '../core/clock.js'

export const COPIED_MS = 2000

/**
 * A value that is what `show(shown)` made it for `ms` after the latest show, and `idle` otherwise.
 * `dispose` stops the wait, leaving the value as it is.
 */
export function createBriefFeedback(ms, { idle = false, clock = systemClock } = {}) {
  const value = ref(idle)
  let timer = null

  function show(shown = true) {
    value.value = shown
    clock.clearTimeout(timer)
    timer = clock.setTimeout(() => {
      timer = null
      value.value = idle
    }, ms)
  }

  function dispose() {
    clock.clearTimeout(timer)
    timer = null
  }

  return { value, show, dispose }
}

/**
 * A copy button's feedback: `copied` is true for 2000 ms after a successful clipboard write; a
 * failed write changes nothing. `copy` answers whether the text was written.
 */
export function createCopyFeedback(clipboard = () => navigator.clipboard) {
  const feedback = createBriefFeedback(COPIED_MS)

  async function copy(text) {
    try {
      await clipboard().writeText(text)
    } catch {
      return false
    }
    feedback.show()
    return true
  }

  return { copied: feedback.value, copy, dispose: feedback.dispose }
}
