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
 * A 2xx reply that is not what was asked for (no list, no note, another note). It carries no
 * status: like a body that is not JSON, it is taken as no answer from the service.
 */
export function unexpectedReply() {
  const error = new Error('Unexpected answer from the server')
  error.name = 'UnexpectedReply'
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
