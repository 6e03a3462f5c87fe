import { HttpError, timeoutError } from './httpError.js'
import { getServerBase } from './serverBase.js'

export const REQUEST_TIMEOUT_MS = 15000
export const AUTH_REQUEST_TIMEOUT_MS = 5000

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
 * One exchange with the service. With a time limit, the abort timer covers the whole exchange,
 * reading the body included, and its abort becomes "Request timed out".
 */
async function exchange(path, init, timeoutMs) {
  const url = getServerBase() + path
  if (!timeoutMs) return readReply(await fetch(url, init))

  const controller = new AbortController()
  let timedOut = false
  const timer = setTimeout(() => {
    timedOut = true
    controller.abort()
  }, timeoutMs)
  try {
    return await readReply(await fetch(url, { ...init, signal: controller.signal }))
  } catch (error) {
    if (timedOut) throw timeoutError()
    throw error
  } finally {
    clearTimeout(timer)
  }
}

export const desktopTransport = Object.freeze({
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

/** The session store's own transport: no bearer handling, a short time limit by default. */
export function authRequest(path, { method = 'GET', headers = {}, body } = {}, timeoutMs = AUTH_REQUEST_TIMEOUT_MS) {
  return exchange(path, { method, ...withJsonBody(headers, body) }, timeoutMs)
}

/** Fetch for server-sent event streams: the raw reply, unchecked and without a time limit. */
export function desktopStreamFetch({ path, method = 'POST', headers = {}, body, signal } = {}) {
  const init = { method, headers: { ...headers }, signal }
  if (method !== 'GET' && body !== undefined) init.body = JSON.stringify(body)
  return fetch(getServerBase() + path, init)
}
