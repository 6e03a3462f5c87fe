import { createApp } from 'vue'
import App from './App.vue'

window.__velnorMainStarted = performance.now()
createApp(App).mount('#app')
