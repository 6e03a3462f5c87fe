import { paths } from '../endpoints.js'
import { answersWithSuccess } from '../transport.js'

export const PROBE_TIMEOUT_MS = 5000

/** One unauthenticated look at the service's health endpoint: true for a 2xx answer with an empty or JSON body. */
export function probeHealth(serverBase, timeoutMs = PROBE_TIMEOUT_MS) {
  return answersWithSuccess(serverBase, paths.health, timeoutMs)
}
