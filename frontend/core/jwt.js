// A JWT's payload, read for its times only: the signature is the service's business.
function payloadOf(token) {
  try {
    const parts = String(token).split('.')
    if (parts.length < 2) return null
    const base64 = parts[1].replace(/-/g, '+').replace(/_/g, '/')
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4)
    return JSON.parse(atob(padded))
  } catch {
    return null
  }
}

// A claim in seconds since the epoch, in milliseconds; null when it is absent, 0 or no number.
function timeClaimMs(payload, name) {
  const seconds = Number(payload?.[name])
  return Number.isFinite(seconds) && seconds !== 0 ? seconds * 1000 : null
}

/** The expiry of a JWT in milliseconds since the epoch, or null when it has none or is no JWT. */
export function tokenExpiryMs(token) {
  return timeClaimMs(payloadOf(token), 'exp')
}

/** A JWT's "exp" and "iat" in milliseconds since the epoch, each null when the token has none. */
export function tokenTimesMs(token) {
  const payload = payloadOf(token)
  return { expiresAt: timeClaimMs(payload, 'exp'), issuedAt: timeClaimMs(payload, 'iat') }
}
