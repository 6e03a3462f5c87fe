// The page's one sync driver: every timer and trigger that brings the notes store back in step
// with the service. The reconnect probe runs whenever the store reports it went offline; the
// background sync, the window's "online" event, the host's "tray-sync" event and the replays of
// changes queued while online run from `start` to `stop` (the main layout's mount to unmount).
// It reaches the stores only through their public actions, and starts one replay at a time
// however many triggers come.

import { ref } from 'vue'
import { systemClock } from '../clock.js'
import { listen as listenToHost } from '../nativeBridge.js'
import { checkPageStorage, onPageStorageBack, reachesDisk } from '../pageStorage.js'

export const BACKGROUND_SYNC_INTERVAL_MS = 60000
export const RECONNECT_INTERVAL_MS = 10000
export const RECONNECTED_NOTICE_MS = 3000
export const TRAY_SYNC_EVENT = 'tray-sync'

/**
 * Makes the driver over the stores' accessors `notes()` and `tags()`. `clock`, `listen` (the
 * host's event listener), `events` (where "online" is heard) and `isOnline` are the page's own
 * unless handed in.
 */
export function createSyncDriver({
  notes,
  tags,
  clock = systemClock,
  listen = listenToHost,
  events = window,
  isOnline = () => navigator.onLine,
}) {
  const syncing = ref(false)
  const lastSyncTime = ref(null)
  let started = false
  let syncTimer = null
  let reconnectTimer = null
  let noticeTimer = null
  // Work that reads the whole account itself (a backup export) holds the timed syncs off while
  // it runs: each would read the full note list once more for nothing.
  let holds = 0
  let replaying = null
  let replayAgain = false
  let unlisten = null
  let stopDiskBack = null
  // A host listener that answers after `stop` no longer belongs to this run.
  let listenGeneration = 0

  /** Replays the queue; a trigger during a replay runs it once more afterwards, not alongside. */
  function replay() {
    if (replaying) {
      replayAgain = true
      return replaying
    }
    replaying = (async () => {
      try {
        do {
          replayAgain = false
          // What the replay delivers leaves the queue in storage alone: kept in memory only, it
          // would be sent once more after a restart (a note created twice). It waits for the disk.
          if (!reachesDisk(await checkPageStorage())) break
          await notes().syncOfflineMutations()
        } while (replayAgain)
      } finally {
        replaying = null
      }
    })()
    return replaying
  }

  /**
   * The background sync: the queue, then the note list and the tags, then the open note unless it
   * is being saved or still has queued changes. A sync asked for while one runs is dropped.
   */
  async function sync() {
    if (syncing.value) return
    syncing.value = true
    try {
      await replay()
      const store = notes()
      const [listReached] = await Promise.all([store.fetchNotes(), tags().fetchTags()])
      const open = store.currentNote
      if (open?.id && !store.saving && !store.hasPendingMutation(open.id)) await store.fetchNote(open.id)
      // Only a sync that reached the service counts as one.
      if (listReached) lastSyncTime.value = clock.now()
    } catch (error) {
      console.warn('Background sync failed:', error)
    } finally {
      syncing.value = false
    }
  }

  /** Skips the timed syncs until the answered function is called; holds may overlap. */
  function holdBackgroundSync() {
    holds += 1
    let released = false
    return () => {
      if (released) return
      released = true
      holds -= 1
    }
  }

  function startReconnectInterval() {
    if (reconnectTimer !== null) return
    reconnectTimer = clock.setInterval(() => {
      void notes().checkConnection()
    }, RECONNECT_INTERVAL_MS)
  }

  function stopReconnectInterval() {
    if (reconnectTimer !== null) clock.clearInterval(reconnectTimer)
    reconnectTimer = null
    if (noticeTimer !== null) clock.clearTimeout(noticeTimer)
    noticeTimer = null
  }

  function reconnected() {
    stopReconnectInterval()
    noticeTimer = clock.setTimeout(() => {
      noticeTimer = null
      notes().endReconnectedNotice()
    }, RECONNECTED_NOTICE_MS)
    // The list is fetched after the replay, so that it already names the created notes.
    void replay().then(() => notes().fetchNotes())
  }

  // What the notes store reports, by name.
  const storeEvents = {
    offline: startReconnectInterval,
    'probe-stopped': stopReconnectInterval,
    reconnected,
    // A change queued while the service answers goes out now, while the sync runs.
    'queued-online': () => {
      if (started) void replay()
    },
  }

  /** The notes store's report of what happened to it; one of the names above. */
  function onStoreEvent(name) {
    storeEvents[name]()
  }

  const onOnline = () => {
    void replay()
  }

  async function listenForTraySync(mine) {
    let stopListening
    try {
      // The payload (null from the tray, {} from the quick-note page) carries nothing.
      stopListening = await listen(TRAY_SYNC_EVENT, () => {
        void sync()
      })
    } catch (error) {
      console.warn('Could not listen for tray-sync:', error)
      return
    }
    // Stopped while the host was still answering: the late listener goes at once.
    if (mine !== listenGeneration) stopListening()
    else unlisten = stopListening
  }

  function start() {
    if (started) return
    started = true
    // The first timed sync comes a full interval after the start, whose own fetches cover it.
    syncTimer = clock.setInterval(() => {
      if (holds === 0) void sync()
    }, BACKGROUND_SYNC_INTERVAL_MS)
    events.addEventListener('online', onOnline)
    if (isOnline() && notes().hasQueuedChanges()) void replay()
    // The queue waited for the disk.
    stopDiskBack = onPageStorageBack(() => {
      if (notes().hasQueuedChanges()) void replay()
    })
    void listenForTraySync(++listenGeneration)
  }

  function stop() {
    started = false
    if (syncTimer !== null) clock.clearInterval(syncTimer)
    syncTimer = null
    events.removeEventListener('online', onOnline)
    stopDiskBack?.()
    stopDiskBack = null
    stopReconnectInterval()
    notes().stopReconnecting()
    listenGeneration += 1
    unlisten?.()
    unlisten = null
  }

  return { syncing, lastSyncTime, sync, replay, holdBackgroundSync, onStoreEvent, start, stop }
}
