// Puts the client core on `window.core` so that browser tests can call it directly, wired the
// way the application's start-up wires it.
import { createPinia, setActivePinia } from 'pinia'
import * as accountScope from '../../../../frontend/core/notes/accountScope.js'
import { registerClientServices, useApi } from '../../../../frontend/core/api.js'
import { createApiClient, encodeQuery } from '../../../../frontend/core/apiClient.js'
import { DEVICE } from '../../../../frontend/core/config.js'
import { paths } from '../../../../frontend/core/endpoints.js'
import { HttpError } from '../../../../frontend/core/httpError.js'
import * as registries from '../../../../frontend/core/registries.js'
import { getServerBase } from '../../../../frontend/core/serverBase.js'
import * as storage from '../../../../frontend/core/storage.js'
import * as ai from '../../../../frontend/core/stores/ai.js'
import { createAuthStore } from '../../../../frontend/core/stores/auth.js'
import { probeHealth } from '../../../../frontend/core/notes/healthProbe.js'
import { createNotesStore } from '../../../../frontend/core/notes/notesStore.js'
import { createTagsStore } from '../../../../frontend/core/stores/tags.js'
import { authRequest, desktopStreamFetch, desktopTransport } from '../../../../frontend/core/transport.js'
import { cleanHtml } from '../../../../frontend/core/html/cleanHtml.js'
import * as converters from '../../../../frontend/editor/converters.js'

const navigations = []
registries.registerUseApi(useApi)
setActivePinia(createPinia())
const useAuthStore = createAuthStore({
  request: authRequest,
  navigateToLogin: () => navigations.push('/login'),
  device: DEVICE,
})
const useNotesStore = createNotesStore({ useApi, getServerBase })
const useTagsStore = createTagsStore({ useApi })
registerClientServices()

/** Runs a promise and answers its outcome as plain data the test can read. */
async function settle(promise) {
  try {
    return { ok: true, value: await promise }
  } catch (error) {
    return {
      ok: false,
      message: error?.message,
      status: error?.status,
      data: error?.data,
      hasData: error !== null && typeof error === 'object' && 'data' in error,
      name: error?.name,
      isHttpError: error instanceof HttpError,
    }
  }
}

window.core = {
  accountScope,
  ai,
  authRequest,
  cleanHtml,
  converters,
  createApiClient,
  desktopStreamFetch,
  desktopTransport,
  encodeQuery,
  getServerBase,
  navigations,
  paths,
  probeHealth,
  registries,
  settle,
  storage,
  useApi,
  useAuthStore,
  useNotesStore,
  useTagsStore,
}
window.coreReady = true
