import '@fontsource-variable/inter'
import 'primeicons/primeicons.css'
import './styles/main.css'
import './styles/dialogs.css'
import './styles/velnorDialog.css'
import { createPinia } from 'pinia'
import PrimeVue from 'primevue/config'
import ConfirmationService from 'primevue/confirmationservice'
import { createApp } from 'vue'
import App from './App.vue'
import { registerClientServices, useApi } from './core/api.js'
import { DEVICE } from './core/config.js'
import { registerUseApi } from './core/registries.js'
import { createAppRouter } from './core/router.js'
import { getServerBase } from './core/serverBase.js'
import { createAuthStore } from './core/stores/auth.js'
import { createNotesStore } from './core/stores/notes.js'
import { createTagsStore } from './core/stores/tags.js'
import { authRequest } from './core/transport.js'
import { primeVueOptions } from './styles/primevuePreset.js'

window.__velnorMainStarted = performance.now()

registerUseApi(useApi)

let router = null
const useAuthStore = createAuthStore({
  request: authRequest,
  navigateToLogin: () => router.push('/login'),
  device: DEVICE,
})
createNotesStore({ useApi, getServerBase })
createTagsStore({ useApi })

router = createAppRouter(useAuthStore)

registerClientServices()

createApp(App)
  .use(createPinia())
  .use(router)
  .use(PrimeVue, primeVueOptions)
  .use(ConfirmationService)
  .mount('#app')
