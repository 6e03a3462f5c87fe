// A Vite plugin: the pages nearly every start of the main window shows (the signed-in frame and
// the home page) load on first use like every page, but on a start with a stored session their
// files are asked for beside the entry's in index.html, so that the first route does not wait for
// a second round of requests after the entry has run. Without a session the first page is the
// sign-in page, which would hold them compiled all the while it is shown: then they are not.
import { StorageKeys } from '../frontend/core/storage.js'

// The pages' source files, relative to the front end's folder.
export const START_PAGES = ['pages/layout/DefaultLayout.vue', 'pages/welcome/WelcomePage.vue']

const sourceOf = (id) => (id ?? '').split('?')[0].replace(/\\/g, '/')

/** The JS and CSS files of `pages` and of everything they import, less the entry's own. */
export function startPageFiles(bundle, entry, pages = START_PAGES) {
  const chunks = Object.values(bundle).filter((file) => file.type === 'chunk')
  const known = new Set([entry.fileName, ...entry.imports])
  const scripts = []
  const styles = []
  const visit = (chunk) => {
    if (!chunk || known.has(chunk.fileName)) return
    known.add(chunk.fileName)
    scripts.push(chunk.fileName)
    for (const css of chunk.viteMetadata?.importedCss ?? []) if (!styles.includes(css)) styles.push(css)
    for (const name of chunk.imports) visit(bundle[name])
  }
  for (const page of pages) {
    visit(chunks.find((chunk) => chunk.isDynamicEntry && sourceOf(chunk.facadeModuleId).endsWith(`/frontend/${page}`)))
  }
  return { scripts, styles }
}

const TEMPLATE_ID = 'velnor-start-pages'

// Asks for the start pages' files when a session is stored; where the origin may not use storage,
// nothing is asked for.
const startPagesScript =
  `try { if (localStorage.getItem(${JSON.stringify(StorageKeys.accessToken)})) ` +
  `document.head.append(document.getElementById(${JSON.stringify(TEMPLATE_ID)}).content) } catch {}`

export function preloadStartPages({ html = 'index.html' } = {}) {
  let base = '/'
  return {
    name: 'velnor-preload-start-pages',
    configResolved(config) {
      base = config.base
    },
    transformIndexHtml: {
      order: 'post',
      handler(_html, { bundle, chunk, filename }) {
        if (!bundle || !chunk || !filename.replace(/\\/g, '/').endsWith(`/${html}`)) return undefined
        const { scripts, styles } = startPageFiles(bundle, chunk)
        // At low priority, so that they never hold up the entry's own files.
        const link = (attrs) => ({ tag: 'link', attrs: { ...attrs, crossorigin: true, fetchpriority: 'low' } })
        const links = [
          ...scripts.map((file) => link({ rel: 'modulepreload', href: base + file })),
          // Preloaded only: the page's styles apply once the page itself is shown.
          ...styles.map((file) => link({ rel: 'preload', as: 'style', href: base + file })),
        ]
        if (links.length === 0) return undefined
        // Links inside a template are inert; moved into the head they are asked for.
        return [
          { tag: 'template', attrs: { id: TEMPLATE_ID }, children: links, injectTo: 'head' },
          { tag: 'script', children: startPagesScript, injectTo: 'head' },
        ]
      },
    },
  }
}
