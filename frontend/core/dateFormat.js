// How the pages show a moment: US English, in the local time zone. The texts are put together
// here rather than by the engine's date formatter: its first use in a page maps several MiB of
// locale data that then stay in the renderer for the whole run, for texts that never change.

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec']

const twoDigits = (n) => String(n).padStart(2, '0')

/** A service time (text or number) as a Date, or null when it names no moment. */
export function parseTime(value) {
  if (value === null || value === undefined || value === '') return null
  const date = value instanceof Date ? value : new Date(value)
  return Number.isNaN(date.getTime()) ? null : date
}

/** "Mar 5, 2025, 09:07 AM"; the empty text for a missing or unreadable time. */
export function formatDateTime(value) {
  const date = parseTime(value)
  if (!date) return ''
  const hours = date.getHours()
  const clock = `${twoDigits(hours % 12 || 12)}:${twoDigits(date.getMinutes())} ${hours < 12 ? 'AM' : 'PM'}`
  return `${formatMonthDay(date)}, ${date.getFullYear()}, ${clock}`
}

/** "Mar 5"; the empty text for a missing or unreadable time. */
export function formatMonthDay(value) {
  const date = parseTime(value)
  if (!date) return ''
  return `${MONTHS[date.getMonth()]} ${date.getDate()}`
}
