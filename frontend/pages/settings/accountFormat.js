// How the plan and device sections word sizes, usage and times.
import { timeAgo } from '../../core/dateFormat.js'

const UNITS = ['B', 'KB', 'MB', 'GB']

/** "1.5 KB", "1 MB", "500 B"; the unit stops at GB, so 1024 GB reads "1024 GB". */
export function formatBytes(bytes) {
  const size = Number(bytes)
  if (!Number.isFinite(size) || size <= 0) return '0 B'
  const index = Math.max(0, Math.min(UNITS.length - 1, Math.floor(Math.log(size) / Math.log(1024))))
  const value = (size / 1024 ** index).toFixed(1).replace(/\.0$/, '')
  return `${value} ${UNITS[index]}`
}

/** Whole per cent of the storage limit in use, 0 to 100; 0 without a plan or a limit. */
export function storagePercent(plan) {
  const limit = Number(plan?.limits?.storage_bytes)
  if (!plan || !Number.isFinite(limit) || limit <= 0) return 0
  const used = Number(plan.usage?.storage_bytes)
  if (!Number.isFinite(used) || used <= 0) return 0
  return Math.min(100, Math.round((used / limit) * 100))
}

export function storageBarClass(percent) {
  if (percent >= 90) return 'bar-red'
  if (percent >= 70) return 'bar-yellow'
  return 'bar-green'
}

/** "just now", "5m ago", "3h ago", "2d ago"; null for a time that does not parse. */
export function relativeTime(value, now = Date.now()) {
  const then = new Date(value).getTime()
  if (value === null || value === undefined || value === '' || !Number.isFinite(then)) return null
  return timeAgo(now - then)
}

/** A feature key in snake case as words: "api_access" reads "api access". */
export const featureLabel = (feature) => String(feature).replace(/_/g, ' ')

export function deviceIcon(type) {
  if (type === 'desktop') return 'pi pi-desktop'
  if (type === 'mobile') return 'pi pi-mobile'
  return 'pi pi-globe'
}

export const deviceName = (device) => device?.device_name || device?.device_type || 'Unknown'
