import { createApiClient } from './apiClient.js'
import { registerAiStream, registerAuthHeaders } from './registries.js'
import { useAuthStore } from './stores/auth.js'
import { desktopStreamFetch, desktopTransport } from './transport.js'

// A signed-out visitor of a public note page is neither renewed nor sent to "/login".
const onPublicNotePage = () => window.location.pathname.startsWith('/public/')

/** The desktop client's API client; clients hold no state, so each call makes a new one. */
export function useApi() {
  return createApiClient(desktopTransport, useAuthStore, { skipRefreshWithoutToken: onPublicNotePage })
}

function bearerHeaders() {
  const token = useAuthStore().accessToken
  return token ? { Authorization: `Bearer ${token}` } : {}
}

let clientServicesRegistered = false

/** Registers the event-stream fetch and the auth-header provider; acts on its first call only. */
export function registerClientServices() {
  if (clientServicesRegistered) return
  clientServicesRegistered = true
  registerAiStream(desktopStreamFetch)
  registerAuthHeaders(bearerHeaders)
}
