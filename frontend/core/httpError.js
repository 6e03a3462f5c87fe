/** The notes service answered with a status outside 200-299. */
export class HttpError extends Error {
  constructor(status, data) {
    super(`HTTP ${status}`)
    this.name = 'HttpError'
    this.status = status
    if (data !== undefined) this.data = data
  }
}

export function timeoutError() {
  const error = new Error('Request timed out')
  error.status = 0
  return error
}

/**
 * The text shown for a failure: the service's "error" text, else the failure's own text (a
 * plain-text rejection or the error's message), else the fallback. Where a text leaves one of
 * them out, `serviceText: false` skips the service's text and `ownText: false` the failure's own.
 */
export function errorText(error, fallback = '', { serviceText = true, ownText = true } = {}) {
  const service = error?.data?.error
  if (serviceText && typeof service === 'string' && service !== '') return service
  if (!ownText) return fallback
  if (typeof error === 'string' && error !== '') return error
  if (error?.message) return error.message
  return fallback
}

/** The status a failure carries, on the error itself or on the response it holds. */
export function failureStatus(error) {
  if (typeof error?.status === 'number') return error.status
  if (typeof error?.response?.status === 'number') return error.response.status
  return undefined
}

export const isConflict = (error) => failureStatus(error) === 409

/**
 * How a failed change should be treated:
 * - "conflict": 409, a stale version;
 * - "refused": the service turned the change down for good (a 4xx other than 401, 408, 409 and 429);
 * - "unreachable": no answer from the service (network error, time-out, 5xx, or a 2xx body that
 *   is not JSON, as a captive portal sends);
 * - "transient": the service answered but may accept the same change later (401, 408, 429).
 */
export function classifyFailure(error) {
  const status = failureStatus(error)
  if (status === undefined || status === 0 || status >= 500) return 'unreachable'
  if (status === 409) return 'conflict'
  if (status === 401 || status === 408 || status === 429) return 'transient'
  if (status >= 400) return 'refused'
  return 'transient'
}
