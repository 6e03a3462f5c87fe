import { createApiClient } from './apiClient.js'
import { registerAiStream, registerAuthHeaders } from './registries.js'
import { useAuthStore } from './stores/auth.js'
import { getServerBase } from './serverBase.js'
import { bearerHeaders, desktopStreamFetch, desktopTransport } from './transport.js'

// A signed-out visitor of a public note page is neither renewed nor sent to "/login".
const onPublicNotePage = () => window.location.pathname.startsWith('/public/')

/** The desktop client's API client; clients hold no state, so each call makes a new one. */
export function useApi() {
  return createApiClient(desktopTransport, useAuthStore, { skipRefreshWithoutToken: onPublicNotePage })
}

// Streams go to the address in use; only the service that issued the session sees its token.
const streamAuthHeaders = () => bearerHeaders(useAuthStore().tokenFor(getServerBase()))

let clientServicesRegistered = false

/** Registers the event-stream fetch and the auth-header provider; acts on its first call only. */
export function registerClientServices() {
  if (clientServicesRegistered) return
  clientServicesRegistered = true
  registerAiStream(desktopStreamFetch)
  registerAuthHeaders(streamAuthHeaders)
}
