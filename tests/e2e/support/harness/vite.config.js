import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'

// A test page over the client core, built like the application.
export default defineConfig({
  root: fileURLToPath(new URL('.', import.meta.url)),
  base: '/',
  logLevel: 'warn',
  define: {
    __VELNOR_DEFAULT_SERVER_URL__: JSON.stringify('https://notes.velnor.example'),
  },
  build: {
    target: 'chrome102',
    outDir: process.env.VELNOR_DIST_DIR,
    emptyOutDir: true,
    modulePreload: { polyfill: false },
  },
})
