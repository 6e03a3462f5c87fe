// A copy button's feedback: `copied` is true for 2000 ms after a successful clipboard write; a
// failed write changes nothing.
import { ref } from 'vue'

export const COPIED_MS = 2000

export function createCopyFeedback(clipboard = () => navigator.clipboard) {
  const copied = ref(false)
  let timer = null

  async function copy(text) {
    try {
      await clipboard().writeText(text)
    } catch {
      return
    }
    copied.value = true
    clearTimeout(timer)
    timer = setTimeout(() => {
      timer = null
      copied.value = false
    }, COPIED_MS)
  }

  function dispose() {
    clearTimeout(timer)
    timer = null
  }

  return { copied, copy, dispose }
}
