import { readFileSync, readdirSync, statSync } from 'node:fs'
import path from 'node:path'
import Aura from '@primeuix/themes/aura'
import { expect, test, vi } from 'vitest'
import { SHOWN_COMPONENTS, VelnorPreset } from '../../frontend/styles/primevuePreset.js'

// Vitest runs from the repository's root.
const repo = process.cwd()
const primevueImports = (text) => [...text.matchAll(/from\s+['"]primevue\/([a-z]+)['"]/g)].map((match) => match[1])

function sourceFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name)
    if (statSync(full).isDirectory()) return sourceFiles(full)
    return /\.(js|vue)$/.test(name) ? [full] : []
  })
}

// Every PrimeVue module the front end imports, and every one those import in turn: a component
// drawn inside another (a confirmation's dialog and buttons) needs its tokens as much.
function importedPrimeVueModules() {
  const seen = new Set()
  const visit = (name) => {
    if (seen.has(name)) return
    seen.add(name)
    const entry = path.join(repo, 'node_modules/primevue', name, 'index.mjs')
    let text = ''
    try {
      text = readFileSync(entry, 'utf8')
    } catch {
      return
    }
    primevueImports(text).forEach(visit)
  }
  for (const file of sourceFiles(path.join(repo, 'frontend'))) primevueImports(readFileSync(file, 'utf8')).forEach(visit)
  return seen
}

test('the preset keeps the tokens of every PrimeVue component the pages can show', () => {
  const themed = [...importedPrimeVueModules()].filter((name) => Aura.components[name]).sort()
  expect(themed).toContain('confirmdialog')
  expect(themed).toContain('button')
  expect([...SHOWN_COMPONENTS].sort()).toEqual(themed)
  for (const name of themed) expect(VelnorPreset.components[name], name).toEqual(Aura.components[name])
})

test('the preset holds no other component tokens and keeps the program colours', () => {
  expect(Object.keys(VelnorPreset.components).sort()).toEqual([...SHOWN_COMPONENTS].sort())
  expect(VelnorPreset.semantic.primary[500]).toBe('#F15A24')
  expect(VelnorPreset.primitive).toEqual(Aura.primitive)
})

// A page's start in a fresh module set: the PrimeVue style sheets in its head once a button shows,
// by style id, and whether PrimeVue made the common sheets itself.
async function startPage(builtSheets = null) {
  vi.resetModules()
  document.head.innerHTML = ''
  document.body.innerHTML = '<div id="app"></div>'
  for (const [id, text] of Object.entries(builtSheets ?? {})) {
    const style = document.createElement('style')
    style.setAttribute('data-primevue-style-id', id)
    style.textContent = text
    document.head.append(style)
  }
  const { createApp, h } = await import('vue')
  const { default: PrimeVue } = await import('primevue/config')
  const { default: Button } = await import('primevue/button')
  const { default: BaseStyle } = await import('@primevue/core/base/style')
  const { installPrimeVue } = await import('../../frontend/styles/primevuePreset.js')
  // PrimeVue's modules load once for the whole file, so the spy's earlier calls are cleared.
  const made = vi.spyOn(BaseStyle, 'getCommonTheme')
  made.mockClear()
  const app = createApp({ render: () => h(Button, { label: 'Save' }) })
  installPrimeVue(app, PrimeVue).mount('#app')
  const sheets = {}
  for (const style of document.head.querySelectorAll('style[data-primevue-style-id]')) {
    const id = style.getAttribute('data-primevue-style-id')
    sheets[id] = id in sheets ? null : style.textContent
  }
  return { sheets, madeCommon: made.mock.results.some(({ value }) => Boolean(value?.primitive?.css)) }
}

test('the common sheets made at build time are the ones PrimeVue makes at start, and replace them', async () => {
  const started = await startPage()
  expect(started.madeCommon).toBe(true)
  const { commonThemeSheets } = await import('../../tools/primevue_common_theme.mjs')
  const { COMMON_THEME_SHEETS, primeVueOptions } = await import('../../frontend/styles/primevuePreset.js')
  const built = commonThemeSheets(primeVueOptions.theme)
  expect(Object.keys(built)).toEqual([...COMMON_THEME_SHEETS])
  for (const id of COMMON_THEME_SHEETS) {
    expect(built[id].length, id).toBeGreaterThan(0)
    expect(built[id], id).toBe(started.sheets[id])
  }

  // With them in the page, PrimeVue makes none of them again, keeps one of each, and still makes
  // the button's own.
  const withBuilt = await startPage(built)
  expect(withBuilt.madeCommon).toBe(false)
  for (const id of COMMON_THEME_SHEETS) expect(withBuilt.sheets[id], id).toBe(built[id])
  expect(withBuilt.sheets['button-style']).toBe(started.sheets['button-style'])
})

test('a page without the built sheets has PrimeVue make them', async () => {
  const { COMMON_THEME_SHEETS } = await import('../../frontend/styles/primevuePreset.js')
  const partial = await startPage({ 'primitive-variables': ':root{}' })
  expect(partial.madeCommon).toBe(true)
  for (const id of COMMON_THEME_SHEETS.slice(1)) expect(partial.sheets[id], id).toBeTruthy()
})
