import { inject, onMounted, onUnmounted } from 'vue'

/** Where the application provides the page's sync driver to its components. */
export const SYNC_DRIVER = Symbol('sync driver')

export function useSyncDriver() {
  const driver = inject(SYNC_DRIVER, null)
  if (!driver) throw new Error('The sync driver is provided when the application starts')
  return driver
}

/**
 * The main layout's sync: the background sync with its timer, "tray-sync", the window's "online"
 * event and the replays of changes queued meanwhile. Called during the layout's setup, it runs
 * from the layout's mount to its unmount.
 */
export function useBackgroundSync() {
  const { syncing, lastSyncTime, sync, start, stop } = useSyncDriver()
  onMounted(start)
  onUnmounted(stop)
  return { syncing, lastSyncTime, sync, start, stop }
}
