// A KDE Plasma Wayland session of a test's own, headless: KWin on a virtual output (with
// XWayland where asked), which owns kglobalaccel on the session bus, and, where asked, the
// desktop's portal with KDE's backend, so that org.freedesktop.portal.GlobalShortcuts binds keys
// as on a Plasma desktop. Keys are typed through KWin's fake-input interface; a window of the
// test's own says when it has the keyboard focus.
import { execFileSync, spawn } from 'node:child_process'
import { copyFileSync, existsSync, mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { waitFor, waitForLine } from './harness.mjs'
import { privateBus } from './sessionBus.mjs'

const BUILD = process.env.VELNOR_BUILD_DIR || 'build'
const FAKE_KEYS = path.resolve(BUILD, 'tests/fake_keys')
const FOCUS_WINDOW = path.resolve(BUILD, 'tests/focus_window')
const PORTAL = '/usr/libexec/xdg-desktop-portal'
const KDE_BACKEND = '/usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde'

/** Linux key codes, as KWin's fake input takes them. */
export const KEY = { CTRL: 29, SPACE: 57, ESC: 1, Q: 16, N: 49, W: 17 }

/**
 * Starts the session on `home`'s folders. `portal`: the desktop's portal with KDE's backend on
 * the bus; `xwayland`: an X server in the session too (`env.DISPLAY`). `env` is what a program
 * of this session gets.
 */
export async function startKwinSession(home, { portal, xwayland = false }) {
  const bus = await privateBus(home)
  const children = []
  const { remove, ...dirs } = home
  void remove
  const base = { ...process.env, ...dirs, DBUS_SESSION_BUS_ADDRESS: bus.address, XDG_CURRENT_DESKTOP: 'KDE' }
  delete base.DISPLAY
  const run = (file, args, env) => {
    const child = spawn(file, args, { env, stdio: ['ignore', 'pipe', 'pipe'] })
    child.output = ''
    child.stdout.on('data', (d) => (child.output += d))
    child.stderr.on('data', (d) => (child.output += d))
    children.push(child)
    return child
  }
  try {
    // KWin gives fake input only to a program named by a desktop file saying so, read from the
    // service cache.
    const applications = path.join(home.XDG_DATA_HOME, 'applications')
    mkdirSync(applications, { recursive: true })
    writeFileSync(
      path.join(applications, 'velnor-test-keys.desktop'),
      `[Desktop Entry]\nType=Application\nName=Velnor test keys\nExec=${FAKE_KEYS}\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n`,
    )
    execFileSync('kbuildsycoca5', ['--noincremental'], { env: base, stdio: 'ignore' })
    // The packaged binary carries a file capability, which exec refuses in a container; a copy
    // runs, and KWin finds its plug-ins by its name.
    const kwinDir = path.join(home.HOME, 'kwin')
    mkdirSync(kwinDir, { recursive: true })
    const kwinBin = path.join(kwinDir, 'kwin_wayland')
    copyFileSync('/usr/bin/kwin_wayland', kwinBin)
    const socket = 'velnor-kwin'
    const kwinArgs = ['--virtual', '--width', '1280', '--height', '800', '--socket', socket, '--no-lockscreen']
    // KWin starts what follows its options once XWayland is up, with DISPLAY set.
    if (xwayland) kwinArgs.push('--xwayland', 'printenv DISPLAY')
    const kwin = run(kwinBin, kwinArgs, { ...base, QT_QPA_PLATFORM: 'offscreen', QT_LOGGING_RULES: 'kwin_scripting.debug=true' })
    const display = xwayland ? (await waitForLine(kwin, /^(:\d+)$/m))[1] : undefined
    const waylandDisplay = path.join(home.XDG_RUNTIME_DIR, socket)
    await waitFor(() => existsSync(waylandDisplay) && bus.hasOwner('org.kde.kglobalaccel'), `KWin to start: ${kwin.output}`, 20000)
    const env = { ...base, WAYLAND_DISPLAY: waylandDisplay, XDG_SESSION_TYPE: 'wayland', ...(display && { DISPLAY: display }) }
    if (portal) {
      // The backend offers GlobalShortcuts only in a Plasma session (XDG_CURRENT_DESKTOP=KDE),
      // and the portal picks its backends once, as it starts: the backend goes first.
      const backend = run(KDE_BACKEND, [], { ...env, QT_QPA_PLATFORM: 'offscreen' })
      await waitFor(() => bus.hasOwner('org.freedesktop.impl.portal.desktop.kde'), `the KDE portal backend: ${backend.output}`, 20000)
      const desktopPortal = run(PORTAL, [], env)
      await waitFor(() => bus.hasOwner('org.freedesktop.portal.Desktop'), `the desktop portal: ${desktopPortal.output}`, 20000)
    }
    // A script in KWin that says each window it adds and activates, in KWin's output.
    const script = path.join(home.HOME, 'kwin', 'focus.js')
    writeFileSync(
      script,
      `workspace.clientAdded.connect((c) => print('velnor-window added ' + Date.now() + ' ' + c.caption));
workspace.clientActivated.connect((c) => print('velnor-window active ' + Date.now() + ' ' + (c ? c.caption : '')));\n`,
    )
    const kwinCall = (member, ...args) =>
      execFileSync('dbus-send', [`--bus=${bus.address}`, '--print-reply', '--dest=org.kde.KWin', '/Scripting', `org.kde.kwin.Scripting.${member}`, ...args])
    kwinCall('loadScript', `string:${script}`)
    kwinCall('start')
    return {
      env,
      bus,
      /**
       * What KWin said of windows, in order: each as `what` ("added", or "active" with the
       * `caption` "" for none), the window's `caption` and the wall-clock time `at` in ms.
       */
      windowEvents: () => [...kwin.output.matchAll(/velnor-window (\w+) (\d+) (.*)$/gm)].map(([, what, at, caption]) => ({ what, caption, at: Number(at) })),
      /** Types `chords` (key codes joined by +); gives the time at which the first was down. */
      typeKeys(...chords) {
        return Number(execFileSync(FAKE_KEYS, chords, { env }).toString().trim())
      },
      /**
       * Shows the test's own native Wayland window; `lines()` gives what it has said
       * ("focused", "unfocused", "key N").
       */
      async startFocusWindow() {
        const window = run(FOCUS_WINDOW, [], { ...env, QT_QPA_PLATFORM: 'wayland' })
        await waitForLine(window, /^focused$/m)
        return { lines: () => window.output.split('\n').filter(Boolean) }
      },
      stop() {
        for (const child of children.reverse()) if (child.exitCode === null && child.signalCode === null) child.kill('SIGTERM')
        bus.stop()
      },
    }
  } catch (error) {
    for (const child of children) if (child.exitCode === null) child.kill('SIGKILL')
    bus.stop()
    throw error
  }
}
