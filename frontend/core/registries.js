// Shared client-core modules (stores, AI protocols) reach what the desktop client provides
// through these registries; each holds one value and a later registration replaces it.

let useApiAccessor = null
let aiStreamFetch = null
let authHeadersProvider = null

export function registerUseApi(accessor) {
  useApiAccessor = accessor
}

export function getApi() {
  if (!useApiAccessor) {
    throw new Error('useApi belum terdaftar — panggil registerUseApi(useApi) saat startup client')
  }
  return useApiAccessor()
}

export function registerAiStream(streamFetch) {
  aiStreamFetch = streamFetch
}

export function getAiStream() {
  if (!aiStreamFetch) {
    throw new Error('registerAiStream belum dipanggil — daftarkan SSE fetch per client saat startup')
  }
  return aiStreamFetch
}

export function registerAuthHeaders(provider) {
  authHeadersProvider = provider
}

export function getAuthHeaders() {
  return authHeadersProvider ? { ...authHeadersProvider() } : {}
}
