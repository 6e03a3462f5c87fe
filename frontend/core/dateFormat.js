// How the pages show a moment, in the local time zone: the fixed US English forms, the forms of
// the user's own locale, and how long ago it was. The US English texts are put together here
// rather than by the engine's date formatter: its first use in a page maps several MiB of locale
// data that then stay in the renderer for the whole run, for texts that never change.

// The engine's default locale, which follows the user's system.
const USERS_LOCALE = undefined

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

/** The date as the user's locale writes it; `options` as the engine's date formats take them. */
export const formatLocalDate = (value, options) => new Date(value).toLocaleDateString(USERS_LOCALE, options)

/** The date and time as the user's locale writes them. */
export const formatLocalDateTime = (value) => new Date(value).toLocaleString(USERS_LOCALE)

/** A format of the user's locale; making one loads the locale's data, so a caller makes it once. */
export const localDateFormat = (options) => new Intl.DateTimeFormat(USERS_LOCALE, options)

// The units of "how long ago", smallest first, each with how many of it make the next.
const AGO_UNITS = [
  { suffix: 's', ms: 1000, next: 60 },
  { suffix: 'm', ms: 60000, next: 60 },
  { suffix: 'h', ms: 3600000, next: 24 },
  { suffix: 'd', ms: 86400000, next: Infinity },
]

/**
 * How long ago a moment was, from the milliseconds since: "5m ago", "3h ago", "2d ago".
 * - `from` and `to` name the smallest and the largest unit ("s", "m", "h", "d"); the count of each
 *   unit is made from the one below it with `round` (whole units, fractions dropped, by default);
 * - less than one of the smallest unit (a moment ahead, an unreadable one) reads `justNow`; with
 *   `justNow` null it reads 0 of it;
 * - from `dateFromDays` days on the answer is null: the caller shows a date instead.
 */
export function timeAgo(
  elapsedMs,
  { from = 'm', to = 'd', round = Math.floor, justNow = 'just now', dateFromDays = Infinity } = {},
) {
  const first = AGO_UNITS.findIndex((unit) => unit.suffix === from)
  const last = AGO_UNITS.findIndex((unit) => unit.suffix === to)
  let count = round(elapsedMs / AGO_UNITS[first].ms)
  if (justNow !== null && !(count >= 1)) return justNow
  count = Math.max(0, count)
  for (let index = first; ; index += 1) {
    const unit = AGO_UNITS[index]
    if (unit.suffix === 'd' && count >= dateFromDays) return null
    if (index === last || count < unit.next) return `${count}${unit.suffix} ago`
    count = round(count / unit.next)
  }
}
