/** The expiry of a JWT in milliseconds since the epoch, or null when it has none or is no JWT. */
export function tokenExpiryMs(token) {
  try {
    const parts = String(token).split('.')
    if (parts.length < 2) return null
    const base64 = parts[1].replace(/-/g, '+').replace(/_/g, '/')
    const padded = base64 + '='.repeat((4 - (base64.length % 4)) % 4)
    const payload = JSON.parse(atob(padded))
    const exp = Number(payload?.exp)
    return Number.isFinite(exp) && exp !== 0 ? exp * 1000 : null
  } catch {
    return null
  }
}
