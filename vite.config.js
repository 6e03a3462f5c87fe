import { readFileSync } from 'node:fs'
import { fileURLToPath } from 'node:url'
import { defineConfig } from 'vite'
import vue from '@vitejs/plugin-vue'
import { primeVueOptions } from './frontend/styles/primevuePreset.js'
import { preloadStartPages } from './tools/preload_start_pages.mjs'
import { primevueCommonTheme } from './tools/primevue_common_theme.mjs'
import { thirdPartyLicenses } from './tools/third_party_licenses.mjs'

const root = fileURLToPath(new URL('./frontend', import.meta.url))
// The CMake build hands over its settings; a build of the front end alone takes the project's.
const projectSetting = (file) => readFileSync(new URL(`./config/${file}`, import.meta.url), 'utf8').trim()
const version = process.env.VELNOR_VERSION || projectSetting('version.txt')
const defaultServerUrl = process.env.VELNOR_DEFAULT_SERVER_URL || projectSetting('default_server_url.txt')

// Icon and formula style sheets list every font in several formats; the engine reads woff2, so
// only those stay and the others are never bundled.
function woff2FontsOnly() {
  const fontCss = /[\\/]node_modules[\\/](primeicons|katex)[\\/].*\.css$/
  return {
    name: 'velnor-woff2-fonts-only',
    enforce: 'pre',
    transform(code, id) {
      if (!fontCss.test(id.split('?')[0])) return null
      const cleaned = code.replace(/src:\s*([^;}]*);/g, (whole, sources) => {
        const woff2 = sources.split(/,(?=\s*url\()/).filter((source) => /format\(['"]?woff2['"]?\)/.test(source))
        return woff2.length ? `src: ${woff2.map((source) => source.trim()).join(', ')};` : ''
      })
      return { code: cleaned, map: null }
    },
  }
}

export default defineConfig({
  root,
  // Absolute base: a reloaded deep route such as /notes/42 must still find /assets/.
  base: '/',
  plugins: [woff2FontsOnly(), vue(), thirdPartyLicenses(), preloadStartPages(), primevueCommonTheme({ theme: primeVueOptions.theme })],
  define: {
    __VELNOR_VERSION__: JSON.stringify(version),
    __VELNOR_DEFAULT_SERVER_URL__: JSON.stringify(defaultServerUrl),
  },
  build: {
    // Qt 6.4 WebEngine runs Chromium 102.
    target: 'chrome102',
    outDir: process.env.VELNOR_DIST_DIR || fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    // The engine supports module preloading; the polyfill would only add a request to each page.
    modulePreload: { polyfill: false },
    rolldownOptions: {
      input: {
        index: `${root}/index.html`,
        'quick-note': `${root}/quick-note.html`,
      },
      output: {
        codeSplitting: {
          // What the quick-note page shares with the app comes in one small file, so that the
          // page opens with few requests.
          groups: [
            {
              name: 'shared',
              test: /[\\/]frontend[\\/]core[\\/](config|storage|nativeBridge|quickNoteContent)\.js$/,
            },
          ],
        },
      },
    },
  },
})
