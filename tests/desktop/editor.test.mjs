// The editor inside the real program: a note with a formula and a diagram shows both, KaTeX's
// font coming from the embedded files; a click on a web link opens nothing, "Open link" and
// Ctrl+click go to the system opener, and a note link's "Open in new tab" stays in the main window.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { launch, makeHome, pagesButQuickNote } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

async function waitForFile(file, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (!existsSync(file) && Date.now() < deadline) await sleep(50)
  return existsSync(file) ? readFileSync(file, 'utf8') : null
}

test('a formula and a diagram are drawn; links open only where they should', async () => {
  const account = addAccount(service)
  const other = service.data.makeNote(account.user.id, { title: 'Other', type: 'note' })
  const note = service.data.makeNote(account.user.id, {
    title: 'Maths',
    content:
      '<p>See <a href="https://example.com/docs">the docs</a> and ' +
      `<a data-note-link="" data-note-id="${other.id}" href="/notes/${other.id}" class="note-link">📄 Other</a></p>` +
      '<div data-math-block="" latex="\\frac{a}{b} = 42" class="math-block"></div>' +
      '<div data-mermaid="" code="graph TD\n  A-->B" class="mermaid-block"></div><p></p>',
  })
  const home = makeHome()
  const openerLog = path.join(home.HOME, 'opened.txt')
  const app = await launch({ home, env: { VELNOR_TEST_OPENER_LOG: openerLog } })
  try {
    const { main, context } = app
    await signInMain(main, service, account)
    await openNote(main, note)

    await main.waitForSelector('.formula-rendered .katex', { timeout: 15000 })
    await main.waitForSelector('.diagram-drawing svg', { timeout: 15000 })
    // KaTeX_Main is loaded, and the only place its faces name is a woff2 file among the program's
    // own embedded files.
    const fonts = await main.evaluate(async () => {
      await document.fonts.ready
      const loaded = [...document.fonts].filter((face) => face.family.replace(/"/g, '') === 'KaTeX_Main' && face.status === 'loaded')
      const sources = []
      for (const sheet of document.styleSheets) {
        for (const rule of sheet.cssRules) {
          if (rule instanceof CSSFontFaceRule && rule.style.getPropertyValue('font-family').replace(/"/g, '') === 'KaTeX_Main') {
            sources.push({ sheet: sheet.href, src: rule.style.getPropertyValue('src') })
          }
        }
      }
      return { loaded: loaded.length, sources }
    })
    assert.ok(fonts.loaded >= 1, JSON.stringify(fonts))
    assert.ok(fonts.sources.length >= 1, JSON.stringify(fonts))
    for (const { sheet, src } of fonts.sources) {
      assert.match(sheet, /^velnor:\/\/app\/assets\/.+\.css$/)
      assert.match(src, /^url\("?\/assets\/KaTeX_Main-[\w-]+\.woff2"?\) format\("woff2"\)$/)
    }
    assert.match(await main.textContent('.diagram-drawing svg'), /A[\s\S]*B/)

    // A click on the web link is the editor's: the shell's link script opens nothing.
    const pagesBefore = pagesButQuickNote(context).length
    await main.click('.velnor-editor a[href^="https:"]')
    await sleep(600)
    assert.equal(existsSync(openerLog), false)
    await main.waitForSelector('.link-tooltip [title="Open link"]')
    await main.dispatchEvent('.link-tooltip [title="Open link"]', 'mousedown')
    assert.equal(await waitForFile(openerLog), 'https://example.com/docs\n')
    // Ctrl+click goes the same way as "Open link".
    await main.click('.velnor-editor a[href^="https:"]', { modifiers: ['Control'] })
    const twice = 'https://example.com/docs\nhttps://example.com/docs\n'
    const deadline = Date.now() + 10000
    while (readFileSync(openerLog, 'utf8') !== twice && Date.now() < deadline) await sleep(50)
    assert.equal(readFileSync(openerLog, 'utf8'), twice)

    await main.hover('.velnor-editor a.note-link')
    await main.waitForSelector('.link-tooltip [title="Open in new tab"]')
    await main.dispatchEvent('.link-tooltip [title="Open in new tab"]', 'mousedown')
    await main.waitForFunction((id) => location.pathname === `/notes/${id}`, other.id, { timeout: 10000 })
    await sleep(300)
    assert.equal(pagesButQuickNote(context).length, pagesBefore)
    assert.equal(readFileSync(openerLog, 'utf8'), twice)
  } finally {
    await app.close()
    home.remove()
  }
})
