// Desktop notifications through a notification server on a private session bus: a real one
// (dunst), and the tests' recording one, which says what it can show and keeps what it is sent.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { invoke, launch, makeHome, NOTHING_ABOUT_RENDERING, waitFor } from './support/harness.mjs'
import { privateBus } from './support/sessionBus.mjs'
import { showSettings, signInMain } from './support/settings.mjs'
import { CONTROL_MASK, grabKey, keyGrabbedElsewhere } from './support/x11.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test('send_notification reaches the notification server on the session bus', async () => {
  const home = makeHome()
  const bus = await privateBus(home)
  let app
  try {
    await bus.startNotificationServer()
    const seen = bus.watchNotifications()
    app = await launch({ home, env: { DBUS_SESSION_BUS_ADDRESS: bus.address } })
    assert.deepEqual(
      await invoke(app.main, 'send_notification', { title: 'Saved', body: 'To Inbox' }),
      { value: null },
    )
    await waitFor(() => seen.text.includes('string "Saved"') && seen.text.includes('string "To Inbox"'),
      'the Notify call on the bus')
  } finally {
    await app?.close()
    bus.stop()
    home.remove()
  }
})

test('a Wayland session without a shortcut portal, the program on XWayland: never active, no X grab, the command to bind told once', async () => {
  const home = makeHome()
  const bus = await privateBus(home)
  let app
  try {
    await bus.startNotificationServer()
    const seen = bus.watchNotifications()
    // Qt on this X server, in a session that says it is a Wayland one; nothing on the bus
    // offers the shortcut portal.
    const session = { DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_SESSION_TYPE: 'wayland', WAYLAND_DISPLAY: 'wayland-velnor-none', QT_QPA_PLATFORM: 'xcb' }
    app = await launch({ home, env: session })
    const reason = "this desktop does not let programs set a global shortcut. Add one in the desktop's keyboard settings that runs velnor --quick-note"
    const notActive = { value: { active: false, error: reason, desktopTrigger: null, command: 'velnor --quick-note' } }
    await waitFor(async () => (await invoke(app.main, 'get_quick_note_shortcut_status')).value.command !== null, 'the desktop to answer')
    assert.deepEqual(await invoke(app.main, 'get_quick_note_shortcut_status'), notActive)
    assert.equal(keyGrabbedElsewhere('space', CONTROL_MASK).taken, false, 'no X grab on XWayland')
    assert.deepEqual(await invoke(app.main, 'set_quick_note_shortcut', { shortcut: 'Ctrl+Alt+K' }), {
      rejected: `Failed to register shortcut: ${reason}`,
    })
    assert.deepEqual(await invoke(app.main, 'get_quick_note_shortcut_status'), notActive)
    await waitFor(() => seen.text.includes('velnor --quick-note'), 'the notice on the bus')
    const told = seen.text.split('string "Quick-note shortcut not active"').length - 1
    assert.equal(told, 1, 'told once')
    assert.doesNotMatch(seen.text, /Choose another shortcut/)
  } finally {
    await app?.close()
    bus.stop()
    home.remove()
  }
})

test('without a notification server send_notification says so', async () => {
  const home = makeHome()
  const bus = await privateBus(home)
  const cases = [
    { name: 'bus without a server', address: bus.address,
      error: 'No notification service: nothing on the D-Bus session bus provides org.freedesktop.Notifications' },
    { name: 'no bus at all', address: `unix:path=${home.HOME}/no-such-bus`,
      error: 'No notification service: cannot connect to the D-Bus session bus' },
  ]
  try {
    for (const c of cases) {
      const app = await launch({ home, env: { DBUS_SESSION_BUS_ADDRESS: c.address } })
      try {
        assert.deepEqual(
          await invoke(app.main, 'send_notification', { title: 'a', body: 'b' }),
          { rejected: c.error },
          c.name,
        )
      } finally {
        await app.close()
      }
    }
  } finally {
    bus.stop()
    home.remove()
  }
})

test('the body reaches a server that reads markup escaped and one that does not as it is, with the program\'s icon', async () => {
  const home = makeHome()
  const bus = await privateBus(home)
  let app
  try {
    const cases = [
      { name: 'a server that reads markup', capabilities: ['body', 'body-markup', 'icon-static'], body: 'Tom &amp; Jerry &lt;3' },
      { name: 'a server without markup', capabilities: ['body'], body: 'Tom & Jerry <3' },
    ]
    for (const c of cases) {
      const server = await bus.startRecordingServer(c.capabilities)
      try {
        // The servers take turns on the one bus: the program asks each time what the server reads.
        app ??= await launch({ home, env: { ...NOTHING_ABOUT_RENDERING, DBUS_SESSION_BUS_ADDRESS: bus.address } })
        assert.deepEqual(await invoke(app.main, 'send_notification', { title: 'Tom & Jerry', body: 'Tom & Jerry <3' }), { value: null }, c.name)
        const [sent, ...more] = server.notifications()
        assert.deepEqual(more, [], c.name)
        assert.equal(sent.body, c.body, c.name)
        assert.equal(sent.summary, 'Tom & Jerry', c.name)
        assert.equal(sent.app_name, 'Velnor', c.name)
        assert.equal(sent.app_icon, 'com.velnor.desktop', c.name)
        assert.equal(sent.hints['desktop-entry'], 'com.velnor.desktop', c.name)
      } finally {
        await server.stop()
      }
    }
  } finally {
    await app?.close()
    bus.stop()
    home.remove()
  }
})

test('a shortcut another program holds at start is told once, shown as not active in Settings, and withdrawn once another is registered', async () => {
  const home = makeHome()
  const bus = await privateBus(home)
  // Held before the program starts, as an input-method switcher holds Ctrl+Space.
  const grabber = await grabKey('space', CONTROL_MASK)
  let app
  try {
    const server = await bus.startRecordingServer(['body', 'body-markup'])
    app = await launch({ home, env: { ...NOTHING_ABOUT_RENDERING, DBUS_SESSION_BUS_ADDRESS: bus.address } })
    await waitFor(() => server.notifications().length > 0, 'the notification')
    const [told] = server.notifications()
    assert.equal(told.summary, 'Quick-note shortcut not active')
    assert.equal(told.body, 'Ctrl+Space could not be registered: HotKey already registered: Ctrl+Space. Choose another shortcut in Settings.')
    assert.equal(told.app_icon, 'com.velnor.desktop')
    assert.deepEqual(await invoke(app.main, 'get_quick_note_shortcut'), { value: 'Ctrl+Space' })

    const { main } = app
    await signInMain(main, service, addAccount(service))
    await showSettings(main)
    const inactive = main.locator('.shortcut-inactive')
    await inactive.getByText('This shortcut is not active: HotKey already registered: Ctrl+Space').waitFor({ timeout: 15000 })

    assert.deepEqual(server.closed(), [], 'the notice stays while the shortcut is not active')

    // Another shortcut, recorded from real key presses, is registered: the line goes, and the
    // notice is withdrawn by the id the server gave it.
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$', 'windowfocus', '--sync'])
    await main.locator('.shortcut-input').click()
    await main.locator('.shortcut-input.recording').waitFor()
    execFileSync('xdotool', ['key', 'ctrl+alt+j'])
    await main.getByText('Shortcut updated to Ctrl+Alt+J').waitFor()
    await inactive.waitFor({ state: 'detached' })
    assert.deepEqual(await invoke(main, 'get_quick_note_shortcut_status'), { value: { active: true, error: null, desktopTrigger: null, command: null } })
    await waitFor(() => server.closed().length > 0, 'the CloseNotification call')
    assert.deepEqual(server.closed(), [told.id])
    assert.equal(server.notifications().length, 1, 'told once')
  } finally {
    await app?.close()
    await grabber.release()
    bus.stop()
    home.remove()
  }
})
