// The quick-note shortcut in a KDE Plasma Wayland session, on a real KWin (headless) with the
// desktop's shortcut portal and KDE's backend, keys typed through the compositor while a native
// Wayland window of the test's own has the focus; and the same compositor with no portal.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { invoke, launch, makeHome, NOTHING_ABOUT_RENDERING, runToEnd, waitFor } from './support/harness.mjs'
import { KEY, startKwinSession } from './support/kwin.mjs'
import { noteText, preparedQuickNote } from './support/quickNote.mjs'
import { privateBus } from './support/sessionBus.mjs'
import { showSettings, signInMain } from './support/settings.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

// How the program runs in the session: natively, or on XWayland as without the Qt Wayland plugin.
const PLATFORMS = { natively: 'wayland', 'on XWayland': 'xcb' }

const launchIn = (session, home, platform) =>
  launch({ home, env: { ...NOTHING_ABOUT_RENDERING, ...session.env, QT_QPA_PLATFORM: platform } })

// Ctrl+Space typed with the test's window focused: KWin makes the quick note the active window,
// and a letter typed then lands in its text area. Esc closes it (the next is made ready) and the
// focus goes back. Gives the time from the key going down to the quick note being active.
async function openByShortcut(session, window, app, letter) {
  const page = await preparedQuickNote(app)
  const before = window.lines().length
  const seen = session.windowEvents().length
  const activeQuickNote = () => session.windowEvents().slice(seen).find((e) => e.what === 'active' && e.caption === 'Quick Note')
  const down = session.typeKeys(`${KEY.CTRL}+${KEY.SPACE}`)
  await waitFor(activeQuickNote, 'KWin to activate the quick note', 5000)
  session.typeKeys(String(KEY[letter]))
  const typed = letter.toLowerCase()
  await page.waitForFunction((text) => document.activeElement?.id === 'noteContent' && document.getElementById('noteContent').value === text, typed, { polling: 20, timeout: 5000 })
    .catch(async () => assert.fail(`the quick note holds ${JSON.stringify(await noteText(page))}; the test window said ${window.lines().slice(before)}`))
  assert.ok(window.lines().slice(before).includes('unfocused'), 'the test window lost the focus to the quick note')
  const closed = page.waitForEvent('close')
  session.typeKeys(String(KEY.ESC))
  await closed
  await waitFor(() => window.lines().slice(before).at(-1) === 'focused', 'the focus back in the test window')
  return activeQuickNote().at - down
}

test('KWin with the shortcut portal: Ctrl+Space opens the quick note focused, three times in a row, natively and on XWayland, and so does velnor --quick-note; Settings shows the trigger; the next start keeps the binding', async () => {
  const home = makeHome()
  const session = await startKwinSession(home, { portal: true, xwayland: true })
  const account = addAccount(service)
  try {
    for (const [how, platform] of Object.entries(PLATFORMS)) {
      const app = await launchIn(session, home, platform)
      try {
        const bound = { value: { active: true, error: null, desktopTrigger: 'Ctrl+Space', command: null } }
        await waitFor(async () => (await invoke(app.main, 'get_quick_note_shortcut_status')).value.desktopTrigger !== null, 'the desktop to bind')
        assert.deepEqual(await invoke(app.main, 'get_quick_note_shortcut_status'), bound, how)
        await signInMain(app.main, service, account)
        await showSettings(app.main)
        await app.main.getByText('The desktop holds this shortcut: Ctrl+Space is in force.').waitFor()
        const window = await session.startFocusWindow()
        const times = []
        for (const letter of ['Q', 'N', 'W']) times.push(await openByShortcut(session, window, app, letter))
        console.log(`key to the quick note active ${how}: ${times.join(', ')} ms`)
        // velnor --quick-note, as a desktop's own shortcut would run it: the quick note is active too.
        const seen = session.windowEvents().length
        const handedOver = await runToEnd(home, ['--quick-note'], { ...session.env, QT_QPA_PLATFORM: platform })
        assert.equal(handedOver.code, 0, handedOver.output)
        await waitFor(() => session.windowEvents().slice(seen).some((e) => e.what === 'active' && e.caption === 'Quick Note'), `KWin to activate the quick note ${how}`)
      } finally {
        await app.close()
      }
    }
    // One desktop entry for the program, however often it started.
    const entries = readFileSync(path.join(home.XDG_CONFIG_HOME, 'kglobalshortcutsrc'), 'utf8').match(/^quick-note=/gm)
    assert.equal(entries?.length, 1, 'one binding in the desktop')
  } finally {
    session.stop()
    home.remove()
  }
})

test('KWin without a shortcut portal, natively and on XWayland: never active, Settings names the command, told once', async () => {
  const home = makeHome()
  const session = await startKwinSession(home, { portal: false, xwayland: true })
  const account = addAccount(service)
  try {
    await session.bus.startNotificationServer()
    const seen = session.bus.watchNotifications()
    const reason = "this desktop does not let programs set a global shortcut. Add one in the desktop's keyboard settings that runs velnor --quick-note"
    const notActive = { value: { active: false, error: reason, desktopTrigger: null, command: 'velnor --quick-note' } }
    for (const [how, platform] of Object.entries(PLATFORMS)) {
      const told = seen.text.split('string "Quick-note shortcut not active"').length
      const app = await launchIn(session, home, platform)
      try {
        await waitFor(async () => (await invoke(app.main, 'get_quick_note_shortcut_status')).value.command !== null, 'the desktop to answer')
        assert.deepEqual(await invoke(app.main, 'get_quick_note_shortcut_status'), notActive, how)
        await signInMain(app.main, service, account)
        await showSettings(app.main)
        await app.main.locator('.shortcut-command').getByText('velnor --quick-note').waitFor()
        // Ctrl+Space, with the test's window focused, reaches that window and opens nothing.
        const window = await session.startFocusWindow()
        session.typeKeys(`${KEY.CTRL}+${KEY.SPACE}`)
        await waitFor(() => window.lines().includes(`key ${0x20}`), 'the key in the test window')
        assert.ok(!session.windowEvents().some((e) => e.caption === 'Quick Note'), `no quick note shown ${how}`)
        await waitFor(() => seen.text.split('string "Quick-note shortcut not active"').length === told + 1, 'the notice on the bus')
        assert.doesNotMatch(seen.text, /Choose another shortcut/)
        assert.ok(seen.text.includes('velnor --quick-note'), 'the notice names the command')
        // A second start hands over to this one and tells nothing again.
        const second = await runToEnd(home, [], { ...session.env, QT_QPA_PLATFORM: platform })
        assert.equal(second.code, 0, second.output)
        assert.equal(seen.text.split('string "Quick-note shortcut not active"').length, told + 1, `told once ${how}`)
      } finally {
        await app.close()
      }
    }
  } finally {
    session.stop()
    home.remove()
  }
})

// weston's headless compositor offers no seat: no keyboard, no pointer. A bus of the test's
// own, on which nothing starts by itself.
async function startSeatlessCompositor(home) {
  const bus = await privateBus(home)
  const socket = path.join(home.XDG_RUNTIME_DIR, 'velnor-weston')
  const weston = spawn('weston', ['--backend=headless-backend.so', `--socket=${path.basename(socket)}`, '--idle-time=0'], {
    env: { ...process.env, XDG_RUNTIME_DIR: home.XDG_RUNTIME_DIR },
    stdio: 'ignore',
  })
  await waitFor(() => existsSync(socket), 'weston to start')
  return {
    env: { DBUS_SESSION_BUS_ADDRESS: bus.address, WAYLAND_DISPLAY: socket, XDG_SESSION_TYPE: 'wayland', QT_QPA_PLATFORM: 'wayland', QT_IM_MODULE: undefined },
    stop() {
      weston.kill('SIGTERM')
      bus.stop()
    },
  }
}

test('a compositor without a keyboard: the program starts natively and takes text in a focused field', async () => {
  const home = makeHome()
  const compositor = await startSeatlessCompositor(home)
  let app
  try {
    app = await launch({ home, env: { ...NOTHING_ABOUT_RENDERING, ...compositor.env } })
    // A focused text field is what set Qt's Wayland input method to work.
    await app.main.locator('input').first().focus()
    await app.main.waitForFunction(() => document.activeElement?.tagName === 'INPUT')
    assert.ok((await invoke(app.main, 'get_quick_note_shortcut_status')).value, 'the program answers')
    assert.equal(app.child.exitCode, null, app.child.output)
  } finally {
    await app?.close()
    compositor.stop()
    home.remove()
  }
})
