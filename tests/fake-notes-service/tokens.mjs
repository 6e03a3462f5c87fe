// Access tokens of the fake service: real JWTs (HS256) so that the client can read "exp".
import { createHmac, randomBytes, timingSafeEqual } from 'node:crypto'

const secret = randomBytes(32)
const base64url = (value) => Buffer.from(value).toString('base64url')

export function signAccessToken(claims) {
  const header = base64url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))
  const payload = base64url(JSON.stringify(claims))
  const signature = createHmac('sha256', secret).update(`${header}.${payload}`).digest('base64url')
  return `${header}.${payload}.${signature}`
}

// A client sends the same token with thousands of requests (a backup export does): its signature
// is checked once. Expiry and revocation are the caller's checks and still run every time.
const verified = new Map()
const VERIFIED_LIMIT = 1000

/** The claims of a token this service signed, or null. */
export function verifyAccessToken(token) {
  const known = verified.get(token)
  if (known) return known
  const claims = checkedClaims(String(token))
  if (claims) {
    if (verified.size >= VERIFIED_LIMIT) verified.clear()
    verified.set(token, claims)
  }
  return claims
}

function checkedClaims(token) {
  const parts = token.split('.')
  if (parts.length !== 3) return null
  const expected = createHmac('sha256', secret).update(`${parts[0]}.${parts[1]}`).digest()
  const given = Buffer.from(parts[2], 'base64url')
  if (given.length !== expected.length || !timingSafeEqual(given, expected)) return null
  try {
    return JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'))
  } catch {
    return null
  }
}

export const randomToken = () => randomBytes(24).toString('base64url')
