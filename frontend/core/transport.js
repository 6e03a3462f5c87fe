import { systemClock } from './clock.js'
import { HttpError, timeoutError } from './httpError.js'
import { getServerBase } from './serverBase.js'

export const REQUEST_TIMEOUT_MS = 15000
export const AUTH_REQUEST_TIMEOUT_MS = 5000

/** The one way a bearer header is made: none without a token. */
export const bearerHeaders = (token) => (token ? { Authorization: `Bearer ${token}` } : {})

/**
 * The session's access token for a request to `base`, or null: a session belongs to the service
 * that issued it, and one stored without an address counts as issued by the one in use.
 */
export function tokenForService(token, sessionServer, base) {
  if (!token) return null
  return !sessionServer || sessionServer === base ? token : null
}

function withJsonBody(headers, body) {
  if (body === undefined) return { headers: { ...headers } }
  return {
    headers: { ...headers, 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  }
}

async function parseJsonText(response) {
  const text = await response.text()
  return text === '' ? {} : JSON.parse(text)
}

/** Turns a reply into its JSON value, or raises HttpError for a status outside 200-299. */
async function readReply(response) {
  if (!response.ok) {
    let data
    try {
      data = JSON.parse(await response.text())
    } catch {
      // An empty or non-JSON error body (an HTML proxy page) leaves `data` absent.
    }
    throw new HttpError(response.status, data)
  }
  return parseJsonText(response)
}

/**
 * One exchange with the service at `base`. With a time limit, the abort timer covers the whole
 * exchange, reading the body included, and its abort becomes "Request timed out".
 */
async function exchangeAt(base, path, init, timeoutMs, read = readReply) {
  const url = base + path
  if (!timeoutMs) return read(await fetch(url, init))

  const controller = new AbortController()
  let timedOut = false
  const timer = systemClock.setTimeout(() => {
    timedOut = true
    controller.abort()
  }, timeoutMs)
  try {
    return await read(await fetch(url, { ...init, signal: controller.signal }))
  } catch (error) {
    if (timedOut) throw timeoutError()
    throw error
  } finally {
    systemClock.clearTimeout(timer)
  }
}

const exchange = (path, init, timeoutMs) => exchangeAt(getServerBase(), path, init, timeoutMs)

export const desktopTransport = Object.freeze({
  /** Where the next request goes: read again for every request. */
  base: getServerBase,

  request({ method, path, headers = {}, body }) {
    return exchange(path, { method, ...withJsonBody(headers, body) }, REQUEST_TIMEOUT_MS)
  },

  // Uploads may take as long as the file needs; the multipart boundary is left to the browser.
  upload(path, headers = {}, formData) {
    return exchange(path, { method: 'POST', headers: { ...headers }, body: formData }, 0)
  },

  async getBlob(path, headers = {}) {
    const response = await fetch(getServerBase() + path, { method: 'GET', headers: { ...headers } })
    if (!response.ok) throw new HttpError(response.status)
    return response.blob()
  },
})

/**
 * The session store's own transport: no bearer handling, a short time limit by default. A time
 * limit of 0 means none; `base` names another address than the one in use.
 */
export function authRequest(path, { method = 'GET', headers = {}, body } = {}, timeoutMs = AUTH_REQUEST_TIMEOUT_MS, base = getServerBase()) {
  return exchangeAt(base, path, { method, ...withJsonBody(headers, body) }, timeoutMs)
}

/**
 * Whether a reply comes from the service itself: a 2xx status with an empty or JSON body. A
 * captive portal answers every request 200 with its HTML sign-in page; that is no answer.
 */
async function answeredByService(response) {
  if (!response.ok) return false
  if (/^text\/html\b/i.test(response.headers.get('Content-Type') ?? '')) return false
  await parseJsonText(response)
  return true
}

/** A GET that only asks whether the service answers; any failure, a page in its place included, is false. */
export function answersWithSuccess(base, path, timeoutMs) {
  return exchangeAt(base, path, { method: 'GET' }, timeoutMs, answeredByService).catch(() => false)
}

/** Fetch for server-sent event streams: the raw reply, unchecked and without a time limit. */
export function desktopStreamFetch({ path, method = 'POST', headers = {}, body, signal } = {}) {
  const init = { method, headers: { ...headers }, signal }
  if (method !== 'GET' && body !== undefined) init.body = JSON.stringify(body)
  return fetch(getServerBase() + path, init)
}
