// The quick note brought forward again under real window managers: whatever in it had the focus
// (a button, its blank footer), the keys typed right after the shortcut or the tray's "New Note"
// land in its text area, after what was typed there. And the keys wait only until it has the
// focus: the hold that keeps them ends as the focus arrives, well before its limit.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, NOTHING_ABOUT_RENDERING, waitFor } from './support/harness.mjs'
import { noteText, preparedQuickNote } from './support/quickNote.mjs'
import { clickPagePoint, keysOf, windowNamed } from './support/screen.mjs'
import { chooseTrayMenuItem, trayIconCenter } from './support/tray.mjs'
import { focusedKeyWindow } from './support/x11.mjs'
import { startXServer } from './support/xserver.mjs'

const CONTROL_L = 37

let x
before(async () => {
  x = await startXServer('1366x768')
  await x.startWindowManager()
  // trayer is the panel and the tray that "New Note" is chosen from.
  await x.startPanel(32)
})
after(() => x?.stop())

const launchOn = (server) => launch({ env: { ...NOTHING_ABOUT_RENDERING, DISPLAY: server.display } })

const focusedName = (server) => {
  try {
    return server.run('xdotool', ['getwindowfocus', 'getwindowname']).trim()
  } catch {
    return '' // no window has the focus
  }
}

// The prepared quick note opened by Ctrl+Space, with "my note" typed once it has the focus.
async function openWithNote(app, server) {
  const page = await preparedQuickNote(app)
  server.run('xdotool', ['key', 'ctrl+space'])
  await waitFor(() => focusedName(server) === 'Quick Note', 'the quick note to take the focus')
  server.run('xdotool', ['key', '--delay', '10', ...keysOf('my note')])
  await page.waitForFunction(() => document.getElementById('noteContent').value === 'my note', null, { timeout: 5000, polling: 100 })
    .catch(async () => assert.fail(`the quick note holds ${JSON.stringify(await noteText(page))} before it is brought forward`))
  return page
}

// Where the focus is left in the quick note, with a real key or click, and the element that then
// has it in its page.
const leaveFocus = {
  async 'on Cancel'() {
    x.run('xdotool', ['key', 'Tab'])
    return 'btnCancel'
  },
  async 'on Save'() {
    x.run('xdotool', ['key', 'Tab', 'Tab'])
    return 'btnSave'
  },
  async 'on the blank footer'(page) {
    // Between the hint and the buttons, where nothing can take the focus.
    const at = await page.evaluate(() => {
      const footer = document.querySelector('.quick-note-footer').getBoundingClientRect()
      const hint = document.querySelector('.quick-note-hint').getBoundingClientRect()
      const actions = document.querySelector('.quick-note-actions').getBoundingClientRect()
      const point = { x: (hint.right + actions.left) / 2, y: footer.top + footer.height / 2 }
      return document.elementFromPoint(point.x, point.y)?.classList.contains('quick-note-footer') ? point : null
    })
    assert.ok(at, 'the footer has a blank part between the hint and the buttons')
    clickPagePoint(x, windowNamed('Quick Note', x), at)
    return 'body'
  },
}

// The ways the open quick note is brought forward, each followed by the keys typed next.
const bringForward = {
  // Ctrl+Space and the keys in one burst, 10 ms apart: the hold keeps them until it has the focus.
  'Ctrl+Space from another window': async (typed, { otherId }) => {
    x.run('xdotool', ['windowactivate', '--sync', otherId])
    x.run('xdotool', ['key', '--delay', '10', 'ctrl+space', ...keysOf(typed)])
  },
  // The quick note has the focus already: the hold keeps the keys to its limit.
  'Ctrl+Space in the quick note': async (typed) => {
    x.run('xdotool', ['key', '--delay', '10', 'ctrl+space', ...keysOf(typed)])
  },
  'the tray\'s "New Note" from another window': async (typed, { otherId }) => {
    x.run('xdotool', ['windowactivate', '--sync', otherId])
    await chooseTrayMenuItem(await trayIconCenter(10000, x.env), 1, 10000, x.env)
    await waitFor(() => focusedName(x) === 'Quick Note', 'the quick note to take the focus')
    x.run('xdotool', ['key', '--delay', '10', ...keysOf(typed)])
  },
}

const cases = [
  ['on Cancel', 'Ctrl+Space from another window'],
  ['on Save', 'Ctrl+Space from another window'],
  ['on the blank footer', 'Ctrl+Space from another window'],
  ['on Cancel', 'Ctrl+Space in the quick note'],
  ['on the blank footer', 'the tray\'s "New Note" from another window'],
]

for (const [where, how] of cases) {
  test(`the quick note with the focus ${where}, brought forward by ${how}: the keys typed next land in its text area, and it stays open`, async () => {
    const app = await launchOn(x)
    let other
    try {
      other = await focusedKeyWindow(x.env)
      const otherId = x.run('xdotool', ['getwindowfocus']).trim()
      const page = await openWithNote(app, x)
      const focused = await leaveFocus[where](page)
      await page.waitForFunction((id) => (document.activeElement?.id || document.activeElement?.localName) === id, focused, { timeout: 5000, polling: 100 })
        .catch(() => assert.fail(`the focus never went ${where}`))

      await bringForward[how](' hi there', { otherId })
      await page.waitForFunction(() => document.getElementById('noteContent').value === 'my note hi there', null, { timeout: 5000, polling: 100 })
        .catch(async () => assert.fail(page.isClosed() ? 'the quick note closed' : `the quick note holds ${JSON.stringify(await noteText(page))}`))
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'noteContent')
      // Of the keys, only each Ctrl pressed before the shortcut reached the other window.
      assert.deepEqual(other.keycodes().filter((code) => code !== CONTROL_L), [], 'keycodes in the other window')
    } finally {
      other?.stop()
      await app.close()
    }
  })
}

test('under mutter, the quick note brought forward by Ctrl+Space with the focus on Cancel takes the keys typed next in its text area', async () => {
  const server = await startXServer('1366x768')
  let app
  let other
  try {
    await server.startWindowManager('mutter')
    app = await launchOn(server)
    other = await focusedKeyWindow(server.env)
    const otherId = server.run('xdotool', ['getwindowfocus']).trim()
    const page = await openWithNote(app, server)
    server.run('xdotool', ['key', 'Tab'])
    await page.waitForFunction(() => document.activeElement?.id === 'btnCancel', null, { timeout: 5000, polling: 100 })
    server.run('xdotool', ['windowactivate', '--sync', otherId])
    server.run('xdotool', ['key', '--delay', '10', 'ctrl+space', ...keysOf(' hi there')])
    await page.waitForFunction(() => document.getElementById('noteContent').value === 'my note hi there', null, { timeout: 5000, polling: 100 })
      .catch(async () => assert.fail(page.isClosed() ? 'the quick note closed' : `the quick note holds ${JSON.stringify(await noteText(page))}`))
    assert.deepEqual(other.keycodes().filter((code) => code !== CONTROL_L), [])
  } finally {
    other?.stop()
    await app?.close()
    await server.stop()
  }
})

// A hold that missed the quick note's focus would keep the keys to its limit, 500 ms after the
// press; one that ends as the focus arrives lets a key typed then through at once.
const EARLY_END_BOUND_MS = 250

for (const manager of ['openbox', 'mutter']) {
  test(`under ${manager}, a key typed once the quick note that Ctrl+Space opened has the focus arrives within ${EARLY_END_BOUND_MS} ms of the press`, async () => {
    const server = manager === 'openbox' ? x : await startXServer('1366x768')
    let app
    let other
    try {
      if (server !== x) await server.startWindowManager(manager)
      app = await launchOn(server)
      other = await focusedKeyWindow(server.env)
      const otherId = server.run('xdotool', ['getwindowfocus']).trim()
      const arrivals = []
      for (const opening of [1, 2, 3]) {
        const page = await preparedQuickNote(app)
        await page.evaluate(() => {
          window.__keyArrivedAt = null
          document.addEventListener('keydown', (event) => event.key === 'k' && (window.__keyArrivedAt = Date.now()), { capture: true, once: true })
        })
        const pressedAt = Date.now()
        server.run('xdotool', ['key', 'ctrl+space'])
        // Read as tightly as the X server answers, so that the key goes as soon as the focus has.
        for (;;) {
          if (focusedName(server) === 'Quick Note') break
          if (Date.now() - pressedAt > 5000) assert.fail(`opening ${opening}: the quick note never took the focus`)
        }
        const focusedAfter = Date.now() - pressedAt
        server.run('xdotool', ['key', 'k'])
        await page.waitForFunction(() => window.__keyArrivedAt !== null, null, { timeout: 5000, polling: 10 })
        const arrivedAfter = (await page.evaluate(() => window.__keyArrivedAt)) - pressedAt
        console.log(`${manager}, opening ${opening}: the focus seen ${focusedAfter} ms after the press, the key typed then arrived at ${arrivedAfter} ms`)
        arrivals.push(arrivedAfter)
        assert.equal(await noteText(page), 'k')
        server.run('xdotool', ['key', 'Escape'])
        await waitFor(() => page.isClosed(), `opening ${opening}: the quick note to close`)
        server.run('xdotool', ['windowactivate', '--sync', otherId])
      }
      // The middle of three, so that one opening slowed by a busy machine does not decide it; a
      // hold that misses the focus keeps every one to its limit.
      const middle = [...arrivals].sort((a, b) => a - b)[1]
      assert.ok(middle < EARLY_END_BOUND_MS, `the keys arrived ${JSON.stringify(arrivals)} ms after the press`)
    } finally {
      other?.stop()
      await app?.close()
      if (server !== x) await server.stop()
    }
  })
}
