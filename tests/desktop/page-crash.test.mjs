// A page whose render process ends (a crash, or here a kill) is started again where it was, with
// its bridge; one whose process keeps ending is left on a plain page that says so, from which
// the user can try again.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { chromium } from 'playwright-core'
import { firstRoute, launch, invoke, isMainPage, preparePage, processTree, waitFor, waitForPage } from './support/harness.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

const renderersOf = (app) => processTree(app.child.pid).filter((p) => p.kind === 'renderer').map((p) => p.pid)

// Ends the renderer (both windows' pages share it) and waits for the engine to start another:
// by default with SIGKILL from outside, or `how` ends it from within.
// Playwright holds a page whose target crashed as dead for good: the test attaches anew.
async function endRenderer(app, how = (pid) => process.kill(pid, 'SIGKILL')) {
  const ended = renderersOf(app)
  assert.equal(ended.length, 1, `one renderer serves the program's pages: ${ended}`)
  await how(ended[0], app)
  await app.browser.close().catch(() => {})
  await waitFor(() => renderersOf(app).some((pid) => !ended.includes(pid)), 'a new renderer', 20000)
  app.browser = await chromium.connectOverCDP(`http://127.0.0.1:${app.port}`, { noDefaults: true })
  app.context = app.browser.contexts()[0]
  app.main = await preparePage(app.context, await waitForPage(app.context, isMainPage))
  return ended[0]
}

// The renderer's own crash, as an answer it cannot hold brings about.
async function crashFromWithin(_pid, app) {
  const session = await app.context.newCDPSession(app.main)
  session.send('Page.crash').catch(() => {}) // answered by nobody: the renderer is gone
}

async function backWithItsBridge(page) {
  await page.waitForFunction(() => window.nativeBridge !== undefined && document.readyState === 'complete', null, {
    polling: 100,
    timeout: 15000,
  })
  assert.deepEqual(await invoke(page, 'plugin:app|version'), { value: PROGRAM_VERSION })
}

const heading = (page) => page.evaluate(() => document.querySelector('h1')?.textContent ?? '')
const PLAIN_PAGE = 'This window stopped working'

const singleEnds = [
  { name: 'a kill', how: undefined },
  { name: 'a crash', how: crashFromWithin },
]

for (const { name, how } of singleEnds) {
  test(`one end of the page process (${name}) reloads the page where it was, with a working bridge`, async () => {
    const app = await launch()
    try {
      await app.main.waitForSelector('text=Sign In')
      const where = app.main.url()
      await app.main.evaluate(() => (window.beforeTheEnd = true))
      const endedAt = Date.now()
      await endRenderer(app, how)
      await backWithItsBridge(app.main)
      console.log(`the page was back with its bridge ${Date.now() - endedAt} ms after ${name}`)
      assert.equal(app.main.url(), where)
      assert.equal(await app.main.evaluate(() => window.beforeTheEnd), undefined, 'a new document')
      await app.main.waitForSelector('text=Sign In')
    } finally {
      await app.browser.close().catch(() => {})
      await app.close()
      app.home.remove()
    }
  })
}

test('three ends within a minute leave the page on the plain page; "Try again" goes back and counts afresh', async () => {
  const app = await launch()
  try {
    await firstRoute(app.main)
    const where = app.main.url()
    const started = Date.now()
    for (const end of [1, 2]) {
      await endRenderer(app)
      await backWithItsBridge(app.main)
      assert.notEqual(await heading(app.main), PLAIN_PAGE, `reloaded after end ${end}`)
    }
    const lastEnded = await endRenderer(app)
    assert.ok(Date.now() - started < 60000, 'the three ends fell within a minute')
    await waitFor(async () => (await heading(app.main)) === PLAIN_PAGE, 'the plain page', 15000)
    assert.match(await app.main.locator('p').innerText(), /ended three times within a minute, so Velnor stopped reloading it/)

    // It is the host's own page, not the front end's: no script, under the program's policy.
    const plain = await app.main.evaluate(() => ({
      scripts: document.scripts.length,
      policy: document.querySelector('meta[http-equiv="Content-Security-Policy"]')?.content ?? '',
      bridge: typeof window.nativeBridge,
    }))
    assert.deepEqual({ ...plain, policy: plain.policy.startsWith("default-src 'self'; script-src 'self'") }, {
      scripts: 0,
      policy: true,
      bridge: 'undefined',
    })
    // The page that shares the renderer is left on the plain page too.
    const quickNote = await waitForPage(app.context, (url) => url.endsWith('/quick-note.html'))
    await waitFor(async () => (await heading(quickNote)) === PLAIN_PAGE, 'the quick note on the plain page', 15000)

    // Nothing reloads any more: the renderer of the plain pages stays and they stay.
    const renderer = renderersOf(app)
    assert.ok(!renderer.includes(lastEnded))
    await new Promise((resolve) => setTimeout(resolve, 2000))
    assert.deepEqual(renderersOf(app), renderer)
    assert.equal(await heading(app.main), PLAIN_PAGE)

    await app.main.getByRole('link', { name: 'Try again' }).click()
    await waitFor(async () => (await heading(app.main).catch(() => '')) !== PLAIN_PAGE, 'the page to come back', 15000)
    await backWithItsBridge(app.main)
    assert.equal(app.main.url(), where)

    // A fresh count: the next end reloads again.
    await endRenderer(app)
    await backWithItsBridge(app.main)
    assert.notEqual(await heading(app.main), PLAIN_PAGE)
  } finally {
    await app.browser.close().catch(() => {})
    await app.close()
    app.home.remove()
  }
})
