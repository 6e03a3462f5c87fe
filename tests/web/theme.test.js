import { afterEach, expect, test, vi } from 'vitest'
import { StorageKeys } from '../../frontend/core/storage.js'

// A page load: a fresh module with one theme for the page.
async function loadPage({ prefersDark = false } = {}) {
  vi.resetModules()
  window.matchMedia = vi.fn((query) => ({ matches: prefersDark && query === '(prefers-color-scheme: dark)' }))
  const { useTheme } = await import('../../frontend/core/theme.js')
  return useTheme()
}

afterEach(() => {
  localStorage.clear()
  document.documentElement.className = ''
})

test('a toggled theme is stored and comes back after a reload', async () => {
  const first = await loadPage({ prefersDark: true })
  first.init()
  expect(first.theme.value).toBe('dark')
  first.toggle()
  expect(localStorage.getItem(StorageKeys.theme)).toBe('light')
  expect(document.documentElement.classList.contains('dark')).toBe(false)

  document.documentElement.classList.add('dark')
  const second = await loadPage({ prefersDark: true })
  second.init()
  expect(second.theme.value).toBe('light')
  expect(document.documentElement.classList.contains('dark')).toBe(false)
})

test.each([
  [true, 'dark'],
  [false, 'light'],
])('without a stored theme the system preference (dark %s) decides and nothing is stored', async (prefersDark, expected) => {
  localStorage.setItem(StorageKeys.theme, 'purple')
  const theme = await loadPage({ prefersDark })
  theme.init()
  expect(theme.theme.value).toBe(expected)
  expect(theme.isDark.value).toBe(expected === 'dark')
  expect(localStorage.getItem(StorageKeys.theme)).toBe('purple')
})

test('toggling twice restores the first theme and leaves it stored', async () => {
  const theme = await loadPage()
  theme.setTheme('dark')
  theme.toggle()
  theme.toggle()
  expect(theme.theme.value).toBe('dark')
  expect(localStorage.getItem(StorageKeys.theme)).toBe('dark')
  expect(document.documentElement.classList.contains('dark')).toBe(true)
})
