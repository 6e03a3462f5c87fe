import { computed, ref } from 'vue'
import { StorageKeys, readText, writeText } from './storage.js'

// One theme for the whole page.
const theme = ref('dark')
const isDark = computed(() => theme.value === 'dark')

function apply(value) {
  document.documentElement.classList.toggle('dark', value === 'dark')
}

function systemPrefersDark() {
  return typeof window.matchMedia === 'function' && window.matchMedia('(prefers-color-scheme: dark)').matches
}

function setTheme(value) {
  theme.value = value
  writeText(StorageKeys.theme, value)
  apply(value)
}

/** Takes the stored theme, else the system's preference; stores nothing. */
function init() {
  const stored = readText(StorageKeys.theme)
  theme.value = stored === 'light' || stored === 'dark' ? stored : systemPrefersDark() ? 'dark' : 'light'
  apply(theme.value)
}

function toggle() {
  setTheme(theme.value === 'dark' ? 'light' : 'dark')
}

export function useTheme() {
  return { theme, isDark, init, toggle, setTheme }
}
