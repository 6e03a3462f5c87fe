import '@fontsource-variable/inter'
import 'primeicons/primeicons.css'
import './styles/main.css'
import './styles/dialogs.css'
import './styles/velnorDialog.css'
import './styles/print.css'
import { createPinia } from 'pinia'
import PrimeVue from 'primevue/config'
import ConfirmationService from 'primevue/confirmationservice'
import { createApp } from 'vue'
import App from './App.vue'
import { registerClientServices, useApi } from './core/api.js'
import { warmUpCollation } from './core/collation.js'
import { DEVICE } from './core/config.js'
import { createSyncDriver } from './core/notes/syncDriver.js'
import { SYNC_DRIVER } from './core/notes/useBackgroundSync.js'
import { registerUseApi } from './core/registries.js'
import { createAppRouter, followReplacedNoteId } from './router.js'
import { watchPageStorage } from './core/pageStorage.js'
import { getServerBase } from './core/serverBase.js'
import { StorageKeys, readText } from './core/storage.js'
import { createAuthStore } from './core/stores/auth.js'
import { createNotesStore, useNotesStore } from './core/notes/notesStore.js'
import { restoreUnsentWork } from './core/notes/unsentJournal.js'
import { createTagsStore, useTagsStore } from './core/stores/tags.js'
import { authRequest } from './core/transport.js'
import { installPrimeVue } from './styles/primevuePreset.js'
import { installZoomKeys } from './core/zoomKeys.js'

// When the app's module began to run, for the start-up figures.
performance.mark('velnor:main-started')

// The text and icon fonts are asked for now, so that they are in when the first frame is laid out:
// laid out before them, that frame looks up the system's fallback fonts, one by one for every
// family and size, and is laid out again when they arrive. A font that fails to load leaves the
// fallback, as it would anyway.
for (const font of ['1em "Inter Variable"', '1em primeicons']) document.fonts.load(font).catch(() => {})

// The collation data the notebooks' order needs is loaded off this thread meanwhile, when the
// start is signed in: the sign-in page orders nothing and starts it once it signs in.
if (readText(StorageKeys.accessToken)) warmUpCollation()

registerUseApi(useApi)
// Before anything is stored: whether it would reach the disk is the host's to say.
void watchPageStorage()
installZoomKeys()
// Before anything reads the caches: what page storage lost of the unsent work comes back.
await restoreUnsentWork()

let router = null
const useAuthStore = createAuthStore({
  request: authRequest,
  navigateToLogin: () => router.push('/login'),
  device: DEVICE,
})
const syncDriver = createSyncDriver({ notes: useNotesStore, tags: useTagsStore })
createNotesStore({
  useApi,
  getServerBase,
  notifySync: syncDriver.onStoreEvent,
  notifyNoteIdReplaced: (temporaryId, serviceId) => followReplacedNoteId(router, temporaryId, serviceId),
})
createTagsStore({ useApi })

router = createAppRouter(useAuthStore)

registerClientServices()

const app = createApp(App).use(createPinia()).use(router)
app.provide(SYNC_DRIVER, syncDriver)
installPrimeVue(app, PrimeVue).use(ConfirmationService).mount('#app')
