import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { PROGRAM_VERSION } from '../../../support/programVersion.mjs'

const root = fileURLToPath(new URL('.', import.meta.url))

// Test pages over the client core and the editor, built like the application.
export default defineConfig({
  root,
  base: '/',
  logLevel: 'warn',
  plugins: [vue()],
  define: {
    __VELNOR_VERSION__: JSON.stringify(PROGRAM_VERSION),
    __VELNOR_DEFAULT_SERVER_URL__: JSON.stringify('https://notes.velnor.example'),
  },
  build: {
    target: 'chrome102',
    outDir: process.env.VELNOR_DIST_DIR,
    emptyOutDir: true,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      input: {
        index: `${root}/index.html`,
        editor: `${root}/editor.html`,
        'editor-policy': `${root}/editor-policy.html`,
      },
    },
  },
})
