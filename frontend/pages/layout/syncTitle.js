// The sync button's title, worked out whenever the button is shown.

/** "Syncing..." while a sync runs, else how long ago the last one ended, else "Sync now". */
export function syncTitle({ syncing, lastSyncTime, now }) {
  if (syncing) return 'Syncing...'
  if (lastSyncTime == null) return 'Sync now'
  // Rounded to seconds first, so that 59.6 s already counts as a minute.
  const seconds = Math.max(0, Math.round((now - lastSyncTime) / 1000))
  if (seconds < 60) return `Last synced ${seconds}s ago`
  return `Last synced ${Math.round(seconds / 60)}m ago`
}
