// An X server of its own for a run of test files or for one test, of the size it needs, with a
// real window manager (openbox, or mutter) and a panel that reserves its strip of the screen
// (trayer's strut) where a test asks for them.
import { execFileSync, spawn } from 'node:child_process'
import { ended, stopChild } from './exits.mjs'

// The poll helper lives in the harness, which loads the browser driver (most of a second): only
// the window manager and the panel wait on it, so a run that wants a bare server never loads it.
const waitFor = async (...args) => (await import('./harness.mjs')).waitFor(...args)

/** Starts Xvfb with one screen of `size` ("1366x768"); `env` reaches it, `stop()` ends it all. */
export async function startXServer(size) {
  // Xvfb picks a free display number itself and writes it to descriptor 3. Auto-repeat is off
  // (-r): on a loaded machine a key's release can come late enough for the server to repeat it,
  // and one Down too many picks the wrong menu item.
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${size}x24`, '-nolisten', 'tcp', '-r'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  })
  const display = await new Promise((resolve, reject) => {
    let text = ''
    server.stdio[3].on('data', (d) => {
      text += d
      if (text.includes('\n')) resolve(`:${text.trim()}`)
    })
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)))
  })
  const env = { ...process.env, DISPLAY: display }
  const children = [server]
  const run = (command, args) => execFileSync(command, args, { env, encoding: 'utf8' })
  // A helper of the server's that keeps what it says, so that one that ends early says why.
  const startHelper = (command, args, extraEnv = {}) => {
    const child = spawn(command, args, { env: { ...env, ...extraEnv }, stdio: ['ignore', 'ignore', 'pipe'] })
    child.said = ''
    child.stderr.on('data', (d) => (child.said += d))
    children.push(child)
    return child
  }
  // mutter wants a session bus; one of its own ends with the server's other helpers.
  let bus
  const startMutter = async () => {
    if (!bus) {
      const daemon = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], { env, stdio: ['ignore', 'pipe', 'pipe'] })
      children.push(daemon)
      const [, address] = await (await import('./harness.mjs')).waitForLine(daemon, /^(unix:\S+)\n/m)
      bus = address
    }
    return startHelper('mutter', ['--x11', '--replace', '--sm-disable'], { DBUS_SESSION_BUS_ADDRESS: bus })
  }
  return {
    display,
    env,
    run,
    /**
     * Starts a window manager, openbox unless `kind` is "mutter" (GNOME's, as an X11 window and
     * compositing manager, on a session bus of its own); resolves once it manages the screen. One
     * that ends or stalls before it does (seen once in a full run on a fresh machine) says what
     * it printed and is started once more.
     */
    async startWindowManager(kind = 'openbox') {
      const start = kind === 'mutter' ? startMutter : () => startHelper('openbox', ['--sm-disable', '--config-file', '/dev/null'])
      for (let attempt = 1; ; attempt++) {
        const manager = await start()
        try {
          await waitFor(() => {
            if (ended(manager)) throw new Error(`${kind} ended (${manager.exitCode ?? manager.signalCode}) before it managed the screen`)
            return /_NET_SUPPORTING_WM_CHECK\(WINDOW\)/.test(run('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK']))
          }, 'the window manager', 30000)
          return
        } catch (error) {
          error.message += `; ${kind} printed: ${manager.said.trim() || 'nothing'}`
          if (attempt === 2) throw error
          process.stderr.write(`${error.message}; starting it again\n`)
          manager.kill('SIGKILL')
        }
      }
    },
    /** Starts a panel of `height` px along `edge` ("bottom" or "top") that reserves its strip. */
    async startPanel(height, edge = 'bottom') {
      const before = workArea(run).height
      startHelper('trayer', ['--edge', edge, '--height', String(height), '--SetDockType', 'true', '--SetPartialStrut', 'true', '--transparent', 'false'])
      await waitFor(() => workArea(run).height < Math.min(before, Number(size.split('x')[1])), 'the panel to reserve its strip')
    },
    workArea: () => workArea(run),
    // Waits only for what still runs, and kills what does not end on SIGTERM within 5 s.
    async stop() {
      for (const child of children.reverse()) await stopChild(child, `the X server's helper ${child.spawnfile}`)
    },
  }
}

// The window manager's work area: the screen less what panels reserve.
function workArea(run) {
  const numbers = run('xprop', ['-root', '_NET_WORKAREA']).split('=')[1]?.split(',').map(Number) ?? []
  if (numbers.length < 4) return { x: 0, y: 0, width: Infinity, height: Infinity }
  const [x, y, width, height] = numbers
  return { x, y, width, height }
}
