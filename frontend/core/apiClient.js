import { sessionGeneration } from './sessionEvents.js'
import { bearerHeaders } from './transport.js'

/** An HTML form's query encoding: name=value pairs joined by "&", spaces as "+". */
export function encodeQuery(params) {
  return new URLSearchParams(params).toString()
}

/**
 * The API client: verbs over a transport that add the bearer token and, after a 401, renew the
 * session once and repeat the request once.
 *
 * `getSession` answers the session store (accessToken, tokenFor, refresh, logout).
 * `options.skipRefreshWithoutToken` answers true where a request sent without any token must not
 * start a refresh (a public page). With `options.renewSession` false a 401 is the answer: the
 * session store's own account calls never renew the session they are made with.
 */
export function createApiClient(transport, getSession, options = {}) {
  const skipRefreshWithoutToken = options.skipRefreshWithoutToken ?? (() => false)
  const renewSession = options.renewSession ?? true

  // Only the service that issued the session sees its token.
  function tokenNow() {
    const session = getSession()
    const base = transport.base?.()
    return base !== undefined && typeof session.tokenFor === 'function' ? session.tokenFor(base) : session.accessToken
  }

  async function withRenewal(run) {
    if (!renewSession) return run(bearerHeaders(tokenNow()))
    const sentToken = tokenNow()
    const generation = sessionGeneration()
    try {
      return await run(bearerHeaders(sentToken))
    } catch (firstError) {
      if (firstError?.status !== 401) throw firstError
      // Signed out or another account since it was sent: its 401 renews nobody's session.
      if (generation !== sessionGeneration()) throw firstError
      if (!sentToken && (skipRefreshWithoutToken() || getSession().accessToken)) throw firstError
      const session = getSession()
      // A 401 that arrives after another request already renewed the token only needs the
      // repeat: renewing again would spend the new refresh token for nothing.
      const renewedMeanwhile = Boolean(sentToken) && Boolean(session.accessToken) && session.accessToken !== sentToken
      if (!renewedMeanwhile) {
        try {
          await session.refresh()
        } catch {
          if (!session.accessToken) session.logout()
          throw firstError
        }
      }
      // The repeated request speaks for itself: its result, or its own error (a 409 stays a 409).
      return run(bearerHeaders(tokenNow()))
    }
  }

  const send = (method, path, body) =>
    withRenewal((headers) => transport.request({ method, path, headers, body }))

  return {
    get(path, params) {
      const query = params ? `?${encodeQuery(params)}` : ''
      return send('GET', path + query)
    },
    post: (path, body) => send('POST', path, body),
    put: (path, body) => send('PUT', path, body),
    patch: (path, body) => send('PATCH', path, body),
    del: (path, body) => send('DELETE', path, body),
    upload: (path, formData) => withRenewal((headers) => transport.upload(path, headers, formData)),
    getBlob: (path) => withRenewal((headers) => transport.getBlob(path, headers)),
  }
}
