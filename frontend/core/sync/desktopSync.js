import { getCurrentInstance, onMounted, onUnmounted } from 'vue'
import { listen } from '../nativeBridge.js'
import { useNotesStore } from '../stores/notes.js'
import { useBackgroundSync } from './backgroundSync.js'

export const TRAY_SYNC_EVENT = 'tray-sync'

/**
 * Everything that keeps the main window in step with the service while the signed-in layout is
 * shown: the background sync with its timer, the host's "tray-sync" event and the window's
 * "online" event. Called during the layout's setup, it starts at mount and stops at unmount.
 */
export function useDesktopSync() {
  const notes = useNotesStore()
  const background = useBackgroundSync()
  let unlisten = null
  let generation = 0

  async function start() {
    const mine = ++generation
    notes.startOnlineSync()
    let stopListening
    try {
      // The payload (null from the tray, {} from the quick-note page) carries nothing.
      stopListening = await listen(TRAY_SYNC_EVENT, () => {
        void background.sync()
      })
    } catch (error) {
      console.warn('Could not listen for tray-sync:', error)
      return
    }
    // Stopped while the host was still answering: the late listener goes at once.
    if (mine !== generation) stopListening()
    else unlisten = stopListening
  }

  function stop() {
    generation += 1
    notes.stopOnlineSync()
    unlisten?.()
    unlisten = null
  }

  if (getCurrentInstance()) {
    onMounted(() => {
      void start()
    })
    onUnmounted(stop)
  }

  return { ...background, start, stop }
}
