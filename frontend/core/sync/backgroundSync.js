import { getCurrentInstance, onMounted, onUnmounted, ref } from 'vue'
import { useNotesStore } from '../stores/notes.js'
import { useTagsStore } from '../stores/tags.js'

export const BACKGROUND_SYNC_INTERVAL_MS = 60000

// Work that reads the whole account itself (a backup export) holds the timed syncs off while it
// runs: each would read the full note list once more for nothing.
let holds = 0

/** Skips the timed syncs until the answered function is called; holds may overlap. */
export function holdBackgroundSync() {
  holds += 1
  let released = false
  return () => {
    if (released) return
    released = true
    holds -= 1
  }
}

/**
 * The main window's background sync: the queue, then the note list and the tags, then the open
 * note unless it is being saved or still has queued changes. Called during a component's setup,
 * it runs its timer from that component's mount to its unmount.
 */
export function useBackgroundSync() {
  const notes = useNotesStore()
  const tags = useTagsStore()
  const syncing = ref(false)
  const lastSyncTime = ref(null)
  let timer = null

  async function sync() {
    if (syncing.value) return
    syncing.value = true
    try {
      await notes.syncOfflineMutations()
      const [listReached] = await Promise.all([notes.fetchNotes(), tags.fetchTags()])
      const open = notes.currentNote
      if (open?.id && !notes.saving && !notes.hasPendingMutation(open.id)) await notes.fetchNote(open.id)
      // Only a sync that reached the service counts as one.
      if (listReached) lastSyncTime.value = Date.now()
    } catch (error) {
      console.warn('Background sync failed:', error)
    } finally {
      syncing.value = false
    }
  }

  function start() {
    if (timer) return
    timer = setInterval(() => {
      if (holds === 0) void sync()
    }, BACKGROUND_SYNC_INTERVAL_MS)
  }

  function stop() {
    clearInterval(timer)
    timer = null
  }

  if (getCurrentInstance()) {
    onMounted(start)
    onUnmounted(stop)
  }

  return { syncing, lastSyncTime, sync, start, stop }
}
