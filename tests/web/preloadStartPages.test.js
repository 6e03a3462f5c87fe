import { expect, test } from 'vitest'
import { startPageFiles } from '../../tools/preload_start_pages.mjs'

const chunk = (fileName, fields = {}) => ({ type: 'chunk', fileName, imports: [], isDynamicEntry: false, facadeModuleId: null, ...fields })
const page = (fileName, source, fields = {}) =>
  chunk(fileName, { isDynamicEntry: true, facadeModuleId: `/repo/frontend/pages/${source}`, ...fields })

function bundleOf(...files) {
  return Object.fromEntries(files.map((file) => [file.fileName, file]))
}

const entry = chunk('index.js', { imports: ['vue.js'] })
const vue = chunk('vue.js')

test.each([
  {
    name: "a page's own imports follow it, the entry's are left out",
    bundle: bundleOf(
      entry,
      vue,
      page('layout.js', 'layout/DefaultLayout.vue', { imports: ['vue.js', 'tree.js'], viteMetadata: { importedCss: new Set(['layout.css']) } }),
      chunk('tree.js', { imports: ['dates.js'] }),
      chunk('dates.js'),
    ),
    expected: { scripts: ['layout.js', 'tree.js', 'dates.js'], styles: ['layout.css'] },
  },
  {
    name: 'a file both pages import is named once',
    bundle: bundleOf(
      entry,
      vue,
      page('layout.js', 'layout/DefaultLayout.vue', { imports: ['dates.js'], viteMetadata: { importedCss: new Set(['shared.css']) } }),
      page('welcome.js', 'welcome/WelcomePage.vue', { imports: ['dates.js'], viteMetadata: { importedCss: new Set(['shared.css']) } }),
      chunk('dates.js'),
    ),
    expected: { scripts: ['layout.js', 'dates.js', 'welcome.js'], styles: ['shared.css'] },
  },
  {
    name: 'other pages and a same-named file outside the pages are not preloaded',
    bundle: bundleOf(
      entry,
      vue,
      page('editor.js', 'note/NoteEditorPage.vue', { imports: ['big.js'] }),
      chunk('big.js'),
      chunk('lookalike.js', { isDynamicEntry: true, facadeModuleId: '/repo/frontend/other/WelcomePage.vue' }),
    ),
    expected: { scripts: [], styles: [] },
  },
  {
    name: 'a query on the module id still names the page',
    bundle: bundleOf(entry, vue, page('welcome.js', 'welcome/WelcomePage.vue?vue&type=script')),
    expected: { scripts: ['welcome.js'], styles: [] },
  },
])('$name', ({ bundle, expected }) => {
  expect(startPageFiles(bundle, entry)).toEqual(expected)
})
