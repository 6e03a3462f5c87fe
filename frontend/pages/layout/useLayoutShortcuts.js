import { onMounted, onUnmounted } from 'vue'

/**
 * The main window's shortcuts while the layout is mounted: Ctrl (or Cmd) with one of the letters
 * of `actions`, compared in lower case. Each one takes the key from the web view's own handling.
 */
export function useLayoutShortcuts(actions) {
  function onKeydown(event) {
    if (!(event.ctrlKey || event.metaKey) || typeof event.key !== 'string') return
    const action = actions[event.key.toLowerCase()]
    if (!action) return
    event.preventDefault()
    action()
  }
  onMounted(() => document.addEventListener('keydown', onKeydown))
  onUnmounted(() => document.removeEventListener('keydown', onKeydown))
}
