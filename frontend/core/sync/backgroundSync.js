import { getCurrentInstance, onMounted, onUnmounted, ref } from 'vue'
import { useNotesStore } from '../stores/notes.js'
import { useTagsStore } from '../stores/tags.js'

export const BACKGROUND_SYNC_INTERVAL_MS = 60000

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
      void sync()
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
