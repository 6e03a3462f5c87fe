// The quick-note shortcut through real X11 key grabs, and notifications through a real
// notification server on a private session bus.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import path from 'node:path'
import { launch, makeHome, invoke, preparePage, processTree } from './support/harness.mjs'
import { focusedWindowName } from './support/windows.mjs'
import { XLIB_PRELUDE } from './support/x11.mjs'

// Holds one key grab on the root window, as another program would, until stdin closes.
const GRABBER = `${XLIB_PRELUDE}
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                       ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XGrabKey(d, keycode(sys.argv[1].encode()), int(sys.argv[2]), x.XDefaultRootWindow(d), 1, 1, 1)
x.XSync(d, 0)
print('grabbed', flush=True)
sys.stdin.read()
`
const CONTROL_MASK = 4
const MOD1_MASK = 8 // Alt

function waitForLine(child, pattern) {
  return new Promise((resolve, reject) => {
    let out = ''
    child.stdout.on('data', (d) => {
      out += d
      const match = out.match(pattern)
      if (match) resolve(match)
    })
    child.stderr.on('data', (d) => (out += d))
    child.once('exit', (code) => reject(new Error(`exited with ${code} before ${pattern}: ${out}`)))
  })
}

async function grabKey(keysym, modifiers) {
  const child = spawn('python3', ['-c', GRABBER, keysym, String(modifiers)], {
    stdio: ['pipe', 'pipe', 'pipe'],
  })
  await waitForLine(child, /grabbed/)
  return {
    async release() {
      const exited = new Promise((r) => child.once('exit', r))
      child.stdin.end()
      await exited
    },
  }
}

async function until(condition, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    if (await condition()) return
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`timed out waiting for ${what}`)
}

function quickNotePages(app) {
  return app.context.pages().filter((p) => p.url().endsWith('/quick-note.html'))
}

const renderersOf = (app) => processTree(app.child.pid).filter((p) => p.kind === 'renderer')

// A session bus of our own: no activatable services, so nothing answers unless the test
// starts it; eavesdropping allowed for dbus-monitor.
async function privateBus(home) {
  const config = path.join(home.HOME, 'session-bus.conf')
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=${home.HOME}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  )
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  const [, address] = await waitForLine(daemon, /^(unix:\S+)\n/m)
  const children = [daemon]
  const env = { ...process.env, HOME: home.HOME, DBUS_SESSION_BUS_ADDRESS: address }
  return {
    address,
    // A real notification server on this bus.
    async startNotificationServer() {
      const dunst = spawn('dunst', ['-config', '/dev/null'], { env, stdio: 'ignore' })
      children.push(dunst)
      await until(() => {
        const answer = execFileSync('dbus-send', [
          `--bus=${address}`, '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
          'org.freedesktop.DBus.NameHasOwner', 'string:org.freedesktop.Notifications',
        ]).toString()
        return answer.includes('boolean true')
      }, 'the notification server')
    },
    // Everything sent to the notification server, as dbus-monitor prints it.
    watchNotifications() {
      const monitor = spawn('dbus-monitor', [
        `--address`, address,
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
      ], { stdio: ['ignore', 'pipe', 'ignore'] })
      children.push(monitor)
      const seen = { text: '' }
      monitor.stdout.on('data', (d) => (seen.text += d))
      return seen
    },
    stop() {
      for (const child of children.reverse()) child.kill('SIGTERM')
    },
  }
}

test('the shortcut opens one quick-note window and a taken combination keeps the old one', async () => {
  const app = await launch()
  let grabber
  try {
    const { main } = app
    assert.deepEqual(await invoke(main, 'set_quick_note_shortcut', { shortcut: 'Ctrl+Space' }), {
      value: null,
    })

    // Another X client holds Ctrl+Alt+K: the change fails and Ctrl+Space stays current.
    grabber = await grabKey('k', CONTROL_MASK | MOD1_MASK)
    assert.deepEqual(await invoke(main, 'set_quick_note_shortcut', { shortcut: 'Ctrl+Alt+K' }), {
      rejected: 'Failed to register shortcut: HotKey already registered: Ctrl+Alt+K',
    })
    assert.deepEqual(await invoke(main, 'get_quick_note_shortcut'), { value: 'Ctrl+Space' })

    // The old shortcut still works: it shows the window on the embedded page.
    execFileSync('xdotool', ['key', 'ctrl+space'])
    const quickNote = await app.waitForPage((url) => url === 'velnor://app/quick-note.html')
    await until(() => focusedWindowName() === 'Quick Note', 'the quick-note window to take the focus')
    await quickNote.evaluate(() => (window.__typedBeforeSecondPress = 'kept'))

    // Pressed again with "main" in front, it brings the same page forward.
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$', 'windowfocus', '--sync'])
    assert.equal(focusedWindowName(), 'Velnor')
    execFileSync('xdotool', ['key', 'ctrl+space'])
    await until(() => focusedWindowName() === 'Quick Note', 'the quick-note window to come forward')
    assert.equal(quickNotePages(app).length, 1)
    assert.equal(await quickNote.evaluate(() => window.__typedBeforeSecondPress), 'kept')
    assert.equal(
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quick Note$'])
        .toString().trim().split('\n').length,
      1,
    )
  } finally {
    await grabber?.release()
    await app.close()
  }
})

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
    await until(() => seen.text.includes('string "Saved"') && seen.text.includes('string "To Inbox"'),
      'the Notify call on the bus')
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

test('the first quick-note window waits prepared from the start, and each closed one is followed by the next', async () => {
  const app = await launch()
  try {
    // Made ready once the main page has loaded: hidden and its page loaded.
    await until(() => quickNotePages(app).length === 1, 'the first page to be prepared')
    const first = await preparePage(app.context, quickNotePages(app)[0])
    await first.waitForFunction(() => document.readyState === 'complete')
    assert.throws(() => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quick Note$']), 'not on screen')
    assert.deepEqual(await invoke(first, 'plugin:window|is_visible'), { value: false })
    // Both pages are of the program's own origin: one renderer process serves them.
    assert.equal(renderersOf(app).length, 1)

    // The default shortcut shows that page.
    execFileSync('xdotool', ['key', 'ctrl+space'])
    await until(() => focusedWindowName() === 'Quick Note', 'the quick-note window to take the focus')
    await first.waitForFunction(() => document.activeElement?.id === 'noteContent')
    assert.equal(quickNotePages(app).length, 1)
    execFileSync('xdotool', ['type', 'half a thought'])
    await first.waitForFunction(() => document.getElementById('noteContent').value === 'half a thought')
    execFileSync('xdotool', ['key', 'Escape'])
    await until(() => first.isClosed(), 'the first page to close with its window')

    // The next window waits hidden, its page loaded, and is not yet one of the windows.
    await until(() => quickNotePages(app).length === 1, 'the next page to be prepared')
    const next = await preparePage(app.context, quickNotePages(app)[0])
    await next.waitForFunction(() => document.readyState === 'complete')
    assert.throws(() => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quick Note$']), 'not on screen')
    assert.deepEqual(await invoke(next, 'plugin:window|is_visible'), { value: false })

    execFileSync('xdotool', ['key', 'ctrl+space'])
    await until(() => focusedWindowName() === 'Quick Note', 'the prepared window to take the focus')
    await next.waitForFunction(() => document.activeElement?.id === 'noteContent' && document.hasFocus())
    assert.equal(await next.evaluate(() => document.getElementById('noteContent').value), '')
    assert.deepEqual(await invoke(next, 'plugin:window|is_visible'), { value: true })
    assert.equal(renderersOf(app).length, 1)
    execFileSync('xdotool', ['type', 'ready'])
    await next.waitForFunction(() => document.getElementById('noteContent').value === 'ready')
    assert.equal(quickNotePages(app).length, 1)
  } finally {
    await app.close()
  }
})
