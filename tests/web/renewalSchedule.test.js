import { describe, expect, test } from 'vitest'
import { TokenArrival, renewalDelayMs } from '../../frontend/core/renewalSchedule.js'

const SECOND = 1000
const MINUTE = 60 * SECOND
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR
// The service's clock when it issued the token.
const ISSUED = Date.UTC(2026, 0, 15, 12, 0, 0)

const lifetimes = [
  ['60 s', MINUTE],
  ['180 s', 3 * MINUTE],
  ['15 min', 15 * MINUTE],
]
const skews = [
  ['an hour behind', -HOUR],
  ['right', 0],
  ['a day ahead', DAY],
]

// Each row: the token's lifetime, how far the page's clock is off the service's, whether the
// token carries "iat", and the delay after its arrival.
const answerRows = [
  // With "iat" only the lifetime counts: half of a short one, 120 s before the end of a long one.
  ...skews.flatMap(([skewName, skew]) => [
    [`60 s, clock ${skewName}, with iat`, MINUTE, skew, true, 30 * SECOND],
    [`180 s, clock ${skewName}, with iat`, 3 * MINUTE, skew, true, 90 * SECOND],
    [`15 min, clock ${skewName}, with iat`, 15 * MINUTE, skew, true, 13 * MINUTE],
  ]),
  // Without it the clock reads "exp" as before, and the floor holds whatever it reads.
  ['60 s, clock right, no iat', MINUTE, 0, false, 30 * SECOND],
  ['180 s, clock right, no iat', 3 * MINUTE, 0, false, 60 * SECOND],
  ['15 min, clock right, no iat', 15 * MINUTE, 0, false, 13 * MINUTE],
  ...lifetimes.map(([name, lifetime]) => [`${name}, clock a day ahead, no iat`, lifetime, DAY, false, 30 * SECOND]),
  ...lifetimes.map(([name, lifetime]) => [`${name}, clock an hour behind, no iat`, lifetime, -HOUR, false, lifetime + HOUR - 2 * MINUTE]),
]

describe('a token a sign-in or a renewal brings', () => {
  test.each(answerRows)('%s', (_name, lifetime, skew, withIat, expected) => {
    const times = { expiresAt: ISSUED + lifetime, issuedAt: withIat ? ISSUED : null }
    expect(renewalDelayMs(times, ISSUED + skew, TokenArrival.answer)).toBe(expected)
  })
})

describe('a token found stored at start is placed by its "exp" alone', () => {
  test.each([
    ['10 min left, renewed 8 min later', 10 * MINUTE, 8 * MINUTE],
    ['60 s left, renewed at once', MINUTE, 0],
    ['expired a day ago, renewed at once', -DAY, 0],
  ])('%s', (_name, left, expected) => {
    const now = ISSUED + HOUR
    const times = { expiresAt: now + left, issuedAt: ISSUED }
    expect(renewalDelayMs(times, now, TokenArrival.storage)).toBe(expected)
  })
})

test.each([
  ['a lifetime of 20 s, under the floor', { expiresAt: ISSUED + 20 * SECOND, issuedAt: ISSUED }, 30 * SECOND],
  ['an "iat" after its "exp", read as no "iat"', { expiresAt: ISSUED + 10 * MINUTE, issuedAt: ISSUED + HOUR }, 8 * MINUTE],
  ['a lifetime of a year, 120 s before its end', { expiresAt: ISSUED + 365 * DAY, issuedAt: ISSUED }, 365 * DAY - 2 * MINUTE],
])('a token with %s', (_name, times, expected) => {
  expect(renewalDelayMs(times, ISSUED, TokenArrival.answer)).toBe(expected)
})

test('a token without "exp" is never renewed by the timer', () => {
  for (const arrival of Object.values(TokenArrival)) {
    expect(renewalDelayMs({ expiresAt: null, issuedAt: ISSUED }, ISSUED, arrival)).toBeNull()
  }
})
