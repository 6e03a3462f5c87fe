// The date helper in one fixed time zone: the zone is set before the module makes its formats.
import { describe, expect, test } from 'vitest'

process.env.TZ = 'America/New_York'
const { formatDateTime, formatMonthDay, timeAgo } = await import('../../frontend/core/dateFormat.js')

describe('formatDateTime', () => {
  test.each([
    ['a morning in winter time', '2025-03-05T14:07:00Z', 'Mar 5, 2025, 09:07 AM'],
    ['an afternoon in summer time', '2025-07-04T16:30:00.000Z', 'Jul 4, 2025, 12:30 PM'],
    ['midnight', '2025-01-01T05:00:00Z', 'Jan 1, 2025, 12:00 AM'],
    ['the evening before in local time', '2025-11-20T02:45:00Z', 'Nov 19, 2025, 09:45 PM'],
    ['a service time with microseconds', '2025-03-05T14:07:59.123456Z', 'Mar 5, 2025, 09:07 AM'],
    ['a service time with an offset', '2025-03-05T15:07:00+01:00', 'Mar 5, 2025, 09:07 AM'],
    ['milliseconds since the epoch', Date.UTC(2025, 2, 5, 14, 7), 'Mar 5, 2025, 09:07 AM'],
  ])('%s', (_name, value, text) => {
    expect(formatDateTime(value)).toBe(text)
  })

  test.each([[undefined], [null], [''], ['not a date']])('%j gives the empty text', (value) => {
    expect(formatDateTime(value)).toBe('')
  })
})

test('formatMonthDay gives the short month and the local day', () => {
  expect(formatMonthDay('2025-03-06T03:00:00Z')).toBe('Mar 5')
  expect(formatMonthDay('garbage')).toBe('')
})

describe('timeAgo', () => {
  const MINUTE = 60000
  const HOUR = 60 * MINUTE
  const DAY = 24 * HOUR
  const sync = { from: 's', to: 'm', round: Math.round, justNow: null }
  test.each([
    ['under a minute', 59999, {}, 'just now'],
    ['a moment ahead', -5000, {}, 'just now'],
    ['an unreadable moment', Number.NaN, {}, 'just now'],
    ['whole minutes, fractions dropped', 5 * MINUTE + 59999, {}, '5m ago'],
    ['the hour', HOUR, {}, '1h ago'],
    ['the day', 47 * HOUR, {}, '1d ago'],
    ['no largest count', 400 * DAY, {}, '400d ago'],
    ['the capitalised now', 0, { justNow: 'Just now' }, 'Just now'],
    ['the last day before a date', 7 * DAY - 1, { dateFromDays: 7 }, '6d ago'],
    ['the first day that is a date', 7 * DAY, { dateFromDays: 7 }, null],
    ['seconds, rounded', 4400, sync, '4s ago'],
    ['59.6 s is a minute', 59600, sync, '1m ago'],
    ['minutes without hours', 3 * HOUR, sync, '180m ago'],
    ['a moment ahead in seconds', -400, sync, '0s ago'],
  ])('%s', (_name, elapsed, options, text) => {
    expect(timeAgo(elapsed, options)).toBe(text)
  })
})

// The texts are made without the engine's formatter; they must read as its US English ones do.
test.each([
  ['every 37 hours and 11 minutes over two years', 37 * 60 + 11],
  ['every 61 minutes over two years', 61],
])('formatDateTime and formatMonthDay read as the engine formats, %s', (_name, stepMinutes) => {
  const dateTime = new Intl.DateTimeFormat('en-US', { year: 'numeric', month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit', hour12: true })
  const monthDay = new Intl.DateTimeFormat('en-US', { month: 'short', day: 'numeric' })
  const plain = (text) => text.replace(/[\u202f\u00a0]/g, ' ')
  const start = Date.UTC(2024, 0, 1)
  for (let t = start; t < start + 2 * 365 * 86400000; t += stepMinutes * 60000) {
    expect(formatDateTime(t)).toBe(plain(dateTime.format(t)))
    expect(formatMonthDay(t)).toBe(plain(monthDay.format(t)))
  }
})
