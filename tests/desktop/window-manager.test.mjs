// The program under a real window manager (openbox; mutter where its later focus matters) on
// small screens with a panel: the main window fits the work area and its controls take real
// clicks there, every window carries the program's icon, and the keys typed right after the
// shortcut reach the quick note through the window manager's focus handling, or another
// program's window while the program cannot run.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, NOTHING_ABOUT_RENDERING, waitFor } from './support/harness.mjs'
import { preparedQuickNote, noteText } from './support/quickNote.mjs'
import { clickOnScreen, frameOf, inside, keysOf, windowNamed } from './support/screen.mjs'
import { signInMain } from './support/settings.mjs'
import { focusedKeyWindow } from './support/x11.mjs'
import { startXServer } from './support/xserver.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let x
before(async () => {
  x = await startXServer('1366x768')
  await x.startWindowManager()
  await x.startPanel(32)
})
after(() => x?.stop())

const launchHere = (server = x) => launch({ env: { ...NOTHING_ABOUT_RENDERING, DISPLAY: server.display } })

// The least inner size the window asks its window manager for (WM_NORMAL_HINTS).
function minimumSizeOf(id, server = x) {
  const [, width, height] = /minimum size: (\d+) by (\d+)/.exec(server.run('xprop', ['-id', String(id), 'WM_NORMAL_HINTS']))
  return { width: Number(width), height: Number(height) }
}

// The sizes of the images in the window's _NET_WM_ICON, each its width, height and pixels.
function iconSizes(id) {
  const text = x.run('xprop', ['-id', String(id), '-len', '4000000', '-notype', '32c', '_NET_WM_ICON'])
  assert.match(text, /^_NET_WM_ICON = /, `window ${id} has no icon`)
  const values = text.slice(text.indexOf('=') + 1).split(',').map(Number)
  const sizes = []
  for (let at = 0; at < values.length; at += 2 + values[at] * values[at + 1]) sizes.push(`${values[at]}x${values[at + 1]}`)
  return sizes
}

test('on a 1366 x 768 screen with a 32 px panel, "main" fills the work area\'s height and stays inside it', async () => {
  const area = x.workArea()
  assert.deepEqual(area, { x: 0, y: 0, width: 1366, height: 736 })
  const app = await launchHere()
  try {
    let frame
    await waitFor(() => {
      frame = frameOf(windowNamed('Velnor', x), x)
      return frame.height === area.height
    }, '"main" to fit the work area').catch(() => assert.fail(`"main" is ${JSON.stringify(frame)} in ${JSON.stringify(area)}`))
    assert.ok(frame.x >= area.x && frame.y >= area.y, JSON.stringify(frame))
    assert.ok(frame.x + frame.width <= area.x + area.width && frame.y + frame.height <= area.y + area.height, JSON.stringify(frame))
    // As wide as asked, centred; no lower than the work area holds, well above the minimum.
    assert.equal(frame.inner.width, 1200)
    assert.equal(frame.x, Math.floor((area.width - frame.width) / 2))
    assert.ok(frame.inner.height > 600 && frame.inner.height < 800, JSON.stringify(frame))
    assert.deepEqual(minimumSizeOf(windowNamed('Velnor', x)), { width: 800, height: 600 })
  } finally {
    await app.close()
  }
})

test('on a 1024 x 600 screen with a 33 px panel, "main" fits the work area, "Create one" and the sidebar\'s Settings take real clicks, and a later panel is followed', async () => {
  const small = await startXServer('1024x600')
  const service = await startFakeNotesService()
  let app
  try {
    await small.startWindowManager()
    await small.startPanel(33)
    const area = small.workArea()
    assert.deepEqual(area, { x: 0, y: 0, width: 1024, height: 567 })
    app = await launchHere(small)
    const main = windowNamed('Velnor', small)
    let frame
    await waitFor(() => inside((frame = frameOf(main, small)), area), '"main" inside the work area').catch(() =>
      assert.fail(`"main" is ${JSON.stringify(frame)} in ${JSON.stringify(area)}`),
    )
    // The minimum follows the work area down, so the window manager can keep it there.
    const minimum = minimumSizeOf(main, small)
    console.log(`"main" ${JSON.stringify(frame)}, minimum ${JSON.stringify(minimum)}`)
    assert.ok(minimum.height <= frame.inner.height && minimum.height < 600, JSON.stringify(minimum))

    await app.main.getByText('Create one', { exact: true }).waitFor()
    await clickOnScreen(small, main, app.main.getByText('Create one', { exact: true }))
    await app.main.getByRole('heading', { name: 'Create Account' }).waitFor()

    await signInMain(app.main, service, addAccount(service))
    await app.main.locator('.velnor-layout .notes-area').waitFor()
    await clickOnScreen(small, main, app.main.locator('.user-corner').getByTitle('Settings', { exact: true }))
    await app.main.waitForFunction(() => location.pathname === '/settings')

    // A panel that starts later shrinks the work area again: "main" follows it.
    await small.startPanel(24, 'top')
    const smaller = small.workArea()
    assert.deepEqual(smaller, { x: 0, y: 24, width: 1024, height: 543 })
    await waitFor(() => inside((frame = frameOf(main, small)), smaller), '"main" inside the smaller work area').catch(() =>
      assert.fail(`"main" is ${JSON.stringify(frame)} in ${JSON.stringify(smaller)}`),
    )
    assert.ok(minimumSizeOf(main, small).height <= frame.inner.height, JSON.stringify(minimumSizeOf(main, small)))
  } finally {
    await app?.close()
    await service.close()
    await small.stop()
  }
})

test('"main" and "quick-note" carry the program\'s icon, and keys typed right after the shortcut reach the quick note', async () => {
  const app = await launchHere()
  try {
    const main = windowNamed('Velnor', x)
    const page = await preparedQuickNote(app)

    // The burst starts 10 ms after the shortcut: nothing freezes at the press, so keys let go
    // within a fraction of a millisecond of it would outrun the hold that the program takes.
    x.run('xdotool', ['key', '--delay', '0', 'ctrl+space', 'sleep', '0.01', 'key', '--delay', '0', 'q', 'u', 'i', 'c', 'k'])
    await page.waitForFunction(() => document.getElementById('noteContent').value === 'quick', null, { timeout: 5000 })
      .catch(async () => assert.fail(`the quick note holds ${JSON.stringify(await noteText(page))}`))

    for (const [label, id] of [['main', main], ['quick-note', windowNamed('Quick Note', x)]]) {
      const sizes = iconSizes(id)
      console.log(`_NET_WM_ICON of "${label}": ${sizes.join(', ')}`)
      assert.deepEqual([...sizes].sort(), ['128x128', '256x256', '32x32', '48x48'], label)
    }
  } finally {
    await app.close()
  }
})

test('while the whole program is stopped, the keys typed after the shortcut reach the focused window, and once it goes on the shortcut works', async () => {
  const app = await launchHere()
  let other
  try {
    await preparedQuickNote(app)
    other = await focusedKeyWindow(x.env)
    let typedWhileStopped
    process.kill(app.child.pid, 'SIGSTOP')
    try {
      // Only the shortcut's own press is the program's: Ctrl before it and the keys after it
      // reach the window that has the focus, and nothing freezes.
      x.run('xdotool', ['key', '--delay', '10', 'ctrl+space', 'a', 'b', 'c'])
      await waitFor(() => other.keycodes().length === 4, 'Ctrl, then a, b and c, in the focused window', 5000)
        .catch(() => assert.fail(`the focused window got keycodes ${JSON.stringify(other.keycodes())}`))
      // It stays stopped until the press is older than the longest hold by the server's clock,
      // which the focused window's keys tell; the keys typed meanwhile reach that window too.
      const pressedAround = other.times()[0]
      let more = 0
      await waitFor(() => {
        x.run('xdotool', ['key', 'd'])
        more++
        return other.times().at(-1) - pressedAround > 600
      }, 'the server\'s clock to pass the longest hold', 5000)
      typedWhileStopped = 4 + more
      await waitFor(() => other.keycodes().length === typedWhileStopped, 'every d in the focused window')
    } finally {
      process.kill(app.child.pid, 'SIGCONT')
    }
    // Once it runs again, the press it missed opens nothing: a new press opens the quick note
    // and what follows lands there whole, and nothing typed while it was stopped does.
    const page = await preparedQuickNote(app)
    x.run('xdotool', ['key', '--delay', '10', 'ctrl+space', ...keysOf('after')])
    await page.waitForFunction(() => document.getElementById('noteContent').value === 'after', null, { timeout: 5000 })
      .catch(async () => assert.fail(`the quick note holds ${JSON.stringify(await noteText(page))}`))
    assert.equal(other.keycodes().length, typedWhileStopped + 1, 'only the new Ctrl reached the other window')
  } finally {
    other?.stop()
    await app.close()
  }
})

test('under mutter, which moves the focus some 30 ms after the press, a sentence typed right after the shortcut lands whole in the quick note, twice', async () => {
  const server = await startXServer('1366x768')
  let app
  let other
  try {
    await server.startWindowManager('mutter')
    app = await launchHere(server)
    let page = await preparedQuickNote(app)
    other = await focusedKeyWindow(server.env)
    const otherId = server.run('xdotool', ['getwindowfocus']).trim()
    const sentence = 'the quick brown fox jumps over'
    assert.equal(sentence.length, 30)
    for (const opening of [1, 2]) {
      server.run('xdotool', ['key', '--delay', '10', 'ctrl+space', ...keysOf(sentence)])
      await page.waitForFunction((text) => document.getElementById('noteContent').value === text, sentence, { timeout: 5000 })
        .catch(async () => assert.fail(`opening ${opening}: the quick note holds ${JSON.stringify(await noteText(page))}`))
      // Of the keys, only each Ctrl pressed before the shortcut reached the other window.
      assert.equal(other.keycodes().length, opening, `opening ${opening}: keycodes ${JSON.stringify(other.keycodes())}`)
      if (opening === 2) break
      server.run('xdotool', ['key', 'Escape'])
      await waitFor(() => page.isClosed(), 'the quick note to close')
      page = await preparedQuickNote(app)
      server.run('xdotool', ['windowactivate', '--sync', otherId])
    }
  } finally {
    other?.stop()
    await app?.close()
    await server.stop()
  }
})
