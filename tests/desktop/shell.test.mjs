import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import {
  launch,
  makeHome,
  invoke,
  runToEnd,
  successorVersion,
  waitFor,
  instancesOf,
  NOTHING_ABOUT_RENDERING,
} from './support/harness.mjs'
import { startTrayHost, trayIconCenter, clickTrayIcon, chooseTrayMenuItem } from './support/tray.mjs'
import { focusedWindowName } from './support/windows.mjs'
import { watchFirstFrames } from './support/x11.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'
import { untilExited } from './support/exits.mjs'

let tray
before(async () => {
  tray = await startTrayHost()
})
after(async () => {
  await tray.stop()
})

const sleep = (ms) => new Promise((r) => setTimeout(r, ms))

function mainIsMapped() {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$']).toString().trim() !== ''
  } catch {
    return false // xdotool exits 1 when nothing matches
  }
}

function settingsFolder(home) {
  const dir = path.join(home.XDG_CONFIG_HOME, 'com.velnor.desktop')
  mkdirSync(dir, { recursive: true })
  return dir
}

test('closing main hides it; the tray and a second start bring it back', async () => {
  const home = makeHome()
  const app = await launch({ home })
  try {
    await waitFor(mainIsMapped, 'main to show')
    assert.deepEqual(await invoke(app.main, 'plugin:window|close'), { value: null })
    await waitFor(() => !mainIsMapped(), 'main to hide')
    assert.equal(app.child.exitCode, null, 'the program lives on')

    clickTrayIcon(await trayIconCenter())
    await waitFor(mainIsMapped, 'main to come back on a left click')

    await invoke(app.main, 'plugin:window|close')
    await waitFor(() => !mainIsMapped(), 'main to hide again')
    assert.equal((await runToEnd(home)).code, 0)
    await waitFor(mainIsMapped, 'main to come back on a second start')
    assert.equal(
      await app.main.evaluate(() => performance.getEntriesByName('velnor:main-started', 'mark').length > 0),
      true,
      'same page, kept',
    )
  } finally {
    await app.close()
    home.remove()
  }
})

test('tray menu: Sync Now, New Note and Exit', async () => {
  const app = await launch()
  try {
    await app.main.evaluate(() => {
      window.traySyncs = []
      return window.nativeBridge.listen('tray-sync', (e) => window.traySyncs.push(e.payload))
    })
    const icon = await trayIconCenter()

    await chooseTrayMenuItem(icon, 3)
    await app.main.waitForFunction(() => window.traySyncs.length === 1)
    assert.deepEqual(await app.main.evaluate(() => window.traySyncs), [null])

    // The quick-note page waits prepared from the start, so only its window taking the focus
    // shows that "New Note" was chosen; the next menu opens after that focus change.
    await chooseTrayMenuItem(icon, 1)
    await waitFor(() => focusedWindowName() === 'Quick Note', 'the quick-note window to take the focus')

    await chooseTrayMenuItem(icon, 4)
    const { code } = await untilExited(app.child, 'the program to end on the tray\'s Quit')
    assert.equal(code, 0)
  } finally {
    await app.close()
  }
})

test('start minimized hides main only for a logon start; the saved shortcut is registered', async () => {
  const home = makeHome()
  try {
    const dir = settingsFolder(home)
    writeFileSync(path.join(dir, 'start_minimized.txt'), 'true')
    writeFileSync(path.join(dir, 'shortcut.txt'), '  Ctrl+Alt+N\n')

    const logon = await launch({ home, args: ['--autostart'] })
    try {
      await sleep(1500)
      assert.equal(mainIsMapped(), false, 'main hidden at a logon start')
      assert.deepEqual(await invoke(logon.main, 'get_quick_note_shortcut'), { value: 'Ctrl+Alt+N' })
      execFileSync('xdotool', ['key', 'ctrl+alt+n'])
      await logon.waitForPage((url) => url.endsWith('/quick-note.html'))
    } finally {
      await logon.close()
    }

    const byHand = await launch({ home })
    try {
      await waitFor(mainIsMapped, 'main shown at a start by hand')
    } finally {
      await byHand.close()
    }
  } finally {
    home.remove()
  }
})

test('restart leaves exactly one instance, the new one, serving its window', async () => {
  const home = makeHome()
  const app = await launch({ home })
  let successor = []
  try {
    const before = instancesOf(home)
    assert.deepEqual(before, [app.child.pid])
    assert.deepEqual(await invoke(app.main, 'plugin:process|restart'), { value: null })
    assert.equal((await untilExited(app.child, 'the program to end for its restart')).code, 0)
    await app.browser.close().catch(() => {})

    await waitFor(() => instancesOf(home).length === 1, 'the successor to start')
    successor = instancesOf(home)
    assert.notEqual(successor[0], app.child.pid)

    assert.deepEqual(await successorVersion(app.port), { value: PROGRAM_VERSION })
    assert.deepEqual(instancesOf(home), successor)
  } finally {
    for (const pid of successor) process.kill(pid, 'SIGTERM')
    await waitFor(() => instancesOf(home).length === 0, 'the successor to end').catch(() => {})
    await app.close()
    home.remove()
  }
})

// A frame with more of it near white than this is a white flash; a painted page has a few
// light letters at most.
const WHITE_SHARE = 0.1
for (const [how, env] of [
  ['with the test defaults', {}],
  ['with nothing about rendering set', NOTHING_ABOUT_RENDERING],
]) {
  test(`until their pages paint, the windows show no white frame, ${how}`, async () => {
    const mainWatch = await watchFirstFrames('Velnor')
    let quickWatch
    const app = await launch({ env })
    try {
      const seen = [['main', await mainWatch.frames]]
      // The quick note's page loads hidden; its window maps, and its page first paints, on the press.
      const quickNote = await app.waitForPage((url) => url.endsWith('/quick-note.html'))
      await quickNote.waitForFunction(() => document.readyState === 'complete', null, { polling: 100 })
      quickWatch = await watchFirstFrames('Quick Note')
      execFileSync('xdotool', ['key', 'ctrl+space'])
      seen.push(['quick-note', await quickWatch.frames])
      for (const [window, frames] of seen) {
        const colours = [...new Set(frames.map((f) => f.corner))].join(', ')
        console.log(`${window}: ${frames.length} frames in ${frames.at(-1).atMs} ms until its page painted: ${colours}`)
      }
      const white = (frames) => frames.filter((f) => f.white > WHITE_SHARE)
      assert.deepEqual(Object.fromEntries(seen.map(([window, frames]) => [window, white(frames)])), {
        main: [],
        'quick-note': [],
      })
    } finally {
      mainWatch.stop()
      quickWatch?.stop()
      await app.close()
    }
  })
}
