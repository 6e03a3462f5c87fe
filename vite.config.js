import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'

const root = fileURLToPath(new URL('./frontend', import.meta.url))
const defaultServerUrl = process.env.VELNOR_DEFAULT_SERVER_URL || 'https://notes.velnor.example'

export default defineConfig({
  root,
  // Absolute base: a reloaded deep route such as /notes/42 must still find /assets/.
  base: '/',
  plugins: [vue()],
  define: {
    __VELNOR_DEFAULT_SERVER_URL__: JSON.stringify(defaultServerUrl),
  },
  build: {
    // Qt 6.4 WebEngine runs Chromium 102.
    target: 'chrome102',
    outDir: process.env.VELNOR_DIST_DIR || fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    rolldownOptions: {
      input: {
        index: `${root}/index.html`,
        'quick-note': `${root}/quick-note.html`,
      },
    },
  },
})
