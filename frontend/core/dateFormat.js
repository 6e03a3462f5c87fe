// How the pages show a moment: US English, in the local time zone.

// Made at their first use: the first formatter of a page loads the locale's data, which a start
// showing no time should not wait for.
let dateTime = null
let monthDay = null

// Newer ICU data puts a narrow no-break space before AM and PM, older (the program's engine) a
// plain one; both engines show the same text this way.
const plainSpaces = (text) => text.replace(/[\u202f\u00a0]/g, ' ')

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
  dateTime ??= new Intl.DateTimeFormat('en-US', {
    year: 'numeric',
    month: 'short',
    day: 'numeric',
    hour: '2-digit',
    minute: '2-digit',
    hour12: true,
  })
  return plainSpaces(dateTime.format(date))
}

/** "Mar 5"; the empty text for a missing or unreadable time. */
export function formatMonthDay(value) {
  const date = parseTime(value)
  if (!date) return ''
  monthDay ??= new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' })
  return plainSpaces(monthDay.format(date))
}
