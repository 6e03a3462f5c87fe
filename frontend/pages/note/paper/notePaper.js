// The note on paper: the PDF export and printing. Both take the page as the print style lays it
// out (styles/print.css), and the host renders it: the PDF's bytes go from the engine straight to
// the file, never through the page.
import { onMounted, onUnmounted } from 'vue'
import { invoke } from '../../../core/nativeBridge.js'

/** Writes the page, laid out for paper, to `path` (a path the save dialog gave) as a PDF. */
export const savePdf = (path) => invoke('plugin:print|save_pdf', { path })

/**
 * Ctrl+P (Cmd+P) while the note page is mounted opens the system's print dialog for the note;
 * `prepare()` first puts all of the note in the layout. A second press while the dialog is open
 * does nothing.
 */
export function usePrintKey(prepare) {
  let printing = false
  async function onKeydown(event) {
    if (event.defaultPrevented || !(event.ctrlKey || event.metaKey) || event.altKey || event.shiftKey) return
    if (typeof event.key !== 'string' || event.key.toLowerCase() !== 'p') return
    event.preventDefault()
    if (printing) return
    printing = true
    try {
      await prepare()
      await invoke('plugin:print|print')
    } catch (error) {
      console.error('Print failed:', error)
    } finally {
      printing = false
    }
  }
  onMounted(() => document.addEventListener('keydown', onKeydown))
  onUnmounted(() => document.removeEventListener('keydown', onKeydown))
}
