// The zoom keys of both windows: Ctrl with = or + (the keypad's too), with -, with 0, and
// Ctrl+wheel. The host keeps one level for both windows and the next start, so a key only asks it
// for a step. A key taken before it reaches the window (the shortcut being recorded on Settings)
// is left alone, and with Alt held the keys are the editor's (Ctrl+Alt+0 a paragraph).
import { hasNativeBridge, invoke } from './nativeBridge.js'

/** The step a key press asks for: "in", "out", "reset", or nothing. */
export function zoomStepOf(event) {
  if (!(event.ctrlKey || event.metaKey) || event.altKey || typeof event.key !== 'string') return null
  if (event.code === 'NumpadAdd' || event.key === '=' || event.key === '+') return 'in'
  if (event.code === 'NumpadSubtract' || event.key === '-') return 'out'
  if (event.key === '0' || event.code === 'Numpad0') return 'reset'
  return null
}

const askHost = (step) =>
  invoke('change_zoom', { step }).catch((error) => {
    console.error('Zoom failed:', error)
  })

/** Hears the zoom keys and Ctrl+wheel on `target` (the window) for the life of the page. */
export function installZoomKeys(target = window, send = askHost) {
  if (send === askHost && !hasNativeBridge()) return
  target.addEventListener('keydown', (event) => {
    if (event.defaultPrevented || event.isComposing) return
    const step = zoomStepOf(event)
    if (!step) return
    event.preventDefault()
    void send(step)
  })
  // The engine's own Ctrl+wheel zoom goes by tenths and keeps nothing; a wheel turn taken here
  // never reaches it.
  target.addEventListener(
    'wheel',
    (event) => {
      if (!(event.ctrlKey || event.metaKey) || event.deltaY === 0) return
      event.preventDefault()
      void send(event.deltaY < 0 ? 'in' : 'out')
    },
    { passive: false },
  )
}
