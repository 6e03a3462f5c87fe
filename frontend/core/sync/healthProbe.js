import { paths } from '../endpoints.js'

export const PROBE_TIMEOUT_MS = 5000

/** One unauthenticated look at the service's health endpoint: true for any 2xx answer. */
export async function probeHealth(serverBase, timeoutMs = PROBE_TIMEOUT_MS) {
  const controller = new AbortController()
  const timer = setTimeout(() => controller.abort(), timeoutMs)
  try {
    const response = await fetch(serverBase + paths.health, { signal: controller.signal })
    return response.ok
  } catch {
    return false
  } finally {
    clearTimeout(timer)
  }
}
