// When the session store renews its access token. A token that tells its own lifetime ("iat" to
// "exp") is renewed by that lifetime, counted from its arrival: a local clock that reads "exp"
// a day off, or a service that issues tokens of a minute, must not make each renewal ask for the
// next at once.

// The access token is renewed this long before it expires where its lifetime leaves room.
export const RENEWAL_LEAD_MS = 120000
// A token that has just arrived is never renewed sooner than this, whatever the clock says.
export const RENEWAL_FLOOR_MS = 30000

/** Where a token to be placed came from. */
export const TokenArrival = Object.freeze({
  // A sign-in or a renewal has just brought it.
  answer: 'answer',
  // It was found stored at start; nobody knows its age, so only its "exp" can place it.
  storage: 'storage',
})

/**
 * How long after its arrival a token is renewed, in ms; null when it never is (no "exp").
 *
 * `times` holds the token's "exp" and "iat" in ms (`expiresAt`, `issuedAt`, each null when
 * absent), `now` the page's clock when it arrived, `arrival` a `TokenArrival`.
 */
export function renewalDelayMs({ expiresAt, issuedAt }, now, arrival) {
  if (expiresAt === null) return null
  const byClock = Math.max(0, expiresAt - now - RENEWAL_LEAD_MS)
  if (arrival === TokenArrival.storage) return byClock
  const lifetime = issuedAt === null ? 0 : expiresAt - issuedAt
  // A short lifetime is renewed halfway, so that half of it is left for the renewal itself.
  const delay = lifetime > 0 ? Math.max(lifetime - RENEWAL_LEAD_MS, lifetime / 2) : byClock
  return Math.max(RENEWAL_FLOOR_MS, delay)
}
