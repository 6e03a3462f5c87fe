// The sync button's title, worked out whenever the button is shown.
import { timeAgo } from '../../core/dateFormat.js'

/** "Syncing..." while a sync runs, else how long ago the last one ended, else "Sync now". */
export function syncTitle({ syncing, lastSyncTime, now }) {
  if (syncing) return 'Syncing...'
  if (lastSyncTime == null) return 'Sync now'
  // Rounded to seconds first, so that 59.6 s already counts as a minute.
  return `Last synced ${timeAgo(now - lastSyncTime, { from: 's', to: 'm', round: Math.round, justNow: null })}`
}
