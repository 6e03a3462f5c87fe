// Starts the real program under the X server of the test run (run-under-xvfb.mjs sets DISPLAY)
// with a private HOME and XDG folders, and attaches Playwright over CDP.
import { spawn } from 'node:child_process'
import { mkdirSync, mkdtempSync, chmodSync, rmSync, existsSync, readdirSync, readFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { tmpdir } from 'node:os'
import path from 'node:path'
import assert from 'node:assert/strict'
import { chromium } from 'playwright-core'
import { stopChild, untilExited } from './exits.mjs'

export const VELNOR_BIN = process.env.VELNOR_BIN || path.resolve('build/src/velnor')

// Playwright's click() and visibility checks call Element.prototype.checkVisibility,
// which Chromium 102 lacks.
const CHECK_VISIBILITY_POLYFILL = `
if (!Element.prototype.checkVisibility) {
  Element.prototype.checkVisibility = function () {
    const style = getComputedStyle(this);
    if (style.display === 'none' || style.visibility === 'hidden') return false;
    const r = this.getBoundingClientRect();
    return r.width > 0 || r.height > 0 || this.getClientRects().length > 0;
  };
}`

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer()
    server.once('error', reject)
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address()
      server.close(() => resolve(port))
    })
  })
}

// A private home with every XDG folder inside it; XDG_RUNTIME_DIR must be 0700.
export function makeHome(prefix = 'velnor-home-') {
  const home = mkdtempSync(path.join(tmpdir(), prefix))
  const dirs = {
    HOME: home,
    XDG_CONFIG_HOME: path.join(home, '.config'),
    XDG_DATA_HOME: path.join(home, '.local/share'),
    XDG_CACHE_HOME: path.join(home, '.cache'),
    XDG_STATE_HOME: path.join(home, '.local/state'),
    XDG_RUNTIME_DIR: path.join(home, 'runtime'),
  }
  for (const dir of Object.values(dirs)) mkdirSync(dir, { recursive: true })
  chmodSync(dirs.XDG_RUNTIME_DIR, 0o700)
  return { ...dirs, remove: () => rmSync(home, { recursive: true, force: true }) }
}

// The variables with which a user chooses how the program draws, all unset (an entry of
// undefined is left out): for a test of what the program chooses itself.
export const NOTHING_ABOUT_RENDERING = Object.freeze({
  QT_QUICK_BACKEND: undefined,
  QMLSCENE_DEVICE: undefined,
  QSG_RHI_BACKEND: undefined,
  QTWEBENGINE_CHROMIUM_FLAGS: undefined,
  LIBGL_ALWAYS_SOFTWARE: undefined,
})

// Nothing about rendering is set here: the program finds out itself that this X server's OpenGL
// is software and draws without it, as it does on such a desktop. A variable of the runner's own
// reaches it (a benchmark of a choice made by hand).
export function programEnv(home, extra = {}) {
  const { remove, ...dirs } = home
  void remove
  return {
    ...process.env,
    ...dirs,
    QTWEBENGINE_DISABLE_SANDBOX: '1',
    ...extra,
  }
}

export async function waitForCdp(port, child, timeoutMs = 30000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    if (child.exitCode !== null) throw new Error(`velnor exited early with ${child.exitCode}`)
    try {
      const res = await fetch(`http://127.0.0.1:${port}/json/version`)
      if (res.ok) return `http://127.0.0.1:${port}`
    } catch {
      // not up yet
    }
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error('remote debugging port did not open')
}

// Defines the polyfill in every execution context of a page, present and future.
export async function preparePage(context, page) {
  const session = await context.newCDPSession(page)
  session.on('Runtime.executionContextCreated', ({ context: ctx }) => {
    session
      .send('Runtime.evaluate', { expression: CHECK_VISIBILITY_POLYFILL, contextId: ctx.id })
      .catch(() => {})
  })
  await session.send('Runtime.enable')
  await page.evaluate(CHECK_VISIBILITY_POLYFILL).catch(() => {})
  return page
}

export function startProgram({ home, args = [], env = {}, port, bin = VELNOR_BIN }) {
  const child = spawn(bin, args, {
    env: programEnv(home, { QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`, ...env }),
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  child.output = ''
  child.stdout.on('data', (d) => (child.output += d))
  child.stderr.on('data', (d) => (child.output += d))
  return child
}

// Starts the program and connects; `main` is the page of the window "main".
export async function launch({ home = makeHome(), args = [], env = {}, bin } = {}) {
  const port = await freePort()
  const child = startProgram({ home, args, env, port, bin })
  const endpoint = await waitForCdp(port, child)
  const browser = await chromium.connectOverCDP(endpoint, { noDefaults: true })
  const context = browser.contexts()[0]
  // The front end's router may already have moved "main" off its start file.
  const main = await waitForPage(context, isMainPage)
  await preparePage(context, main)
  // The bridge exists from document creation; the page scripts of the services attach
  // their listeners when the document has loaded. Polled on a timer: a window started hidden
  // draws no frames, so a check on animation frames would never run again.
  await main.waitForFunction(() => window.nativeBridge !== undefined && document.readyState === 'complete', null, {
    polling: 100,
  })
  return {
    child,
    browser,
    context,
    home,
    main,
    port,
    waitForPage: (match, timeoutMs) => waitForPage(context, match, timeoutMs),
    async close() {
      await browser.close().catch(() => {})
      await stopChild(child, 'the program')
    },
  }
}

// Runs the program to its end on `home` (a second start ends at once), with `env` added to its
// environment; gives its exit code and output.
export async function runToEnd(home, args = [], env = {}) {
  const child = spawn(VELNOR_BIN, args, { env: programEnv(home, env), stdio: ['ignore', 'pipe', 'pipe'] })
  child.output = ''
  child.stdout.on('data', (d) => (child.output += d))
  child.stderr.on('data', (d) => (child.output += d))
  const { code } = await untilExited(child, `the program run to its end with ${JSON.stringify(args)}`, 30000)
  return { code, output: child.output }
}

/** Waits until the front end's router has left the start document for its first route. */
export const firstRoute = (page) => page.waitForFunction(() => !location.pathname.endsWith('/index.html'))

// A page of the window "main": any page of the app origin but the quick-note page.
export const isMainPage = (url) => url.startsWith('velnor://app/') && !url.endsWith('/quick-note.html')

/** The open pages but the quick-note one, which the host keeps prepared off screen. */
export const pagesButQuickNote = (context) => context.pages().filter((p) => !p.url().endsWith('/quick-note.html'))

export async function waitForPage(context, match, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    const page = context.pages().find((p) => match(p.url()))
    if (page) return page
    await Promise.race([
      context.waitForEvent('page', { timeout: 500 }).catch(() => null),
      new Promise((r) => setTimeout(r, 200)),
    ])
  }
  throw new Error('no such page appeared')
}

// Resolves with the call's value, or with {rejected: text}.
export function invoke(page, key, args) {
  return page.evaluate(
    ([k, a]) => window.nativeBridge.invoke(k, a).then((value) => ({ value }), (rejected) => ({ rejected })),
    [key, args],
  )
}

/** The first match of `pattern` in what `child` writes to its output. */
export function waitForLine(child, pattern) {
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

export async function waitFor(check, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    if (await check()) return
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`timed out waiting for ${what}`)
}

/**
 * Ends a program started by `launch` or `startProgram` the way a crash or a power loss does:
 * SIGKILL to the program and to every engine process below it, so none of them writes
 * anything more; resolves once the program is gone.
 */
export async function killProgramTree(child) {
  // The tree is read first: a child of a killed process is handed to init and no longer shows
  // below it. The program goes first, as it is the one that writes the profile.
  for (const { pid } of processTree(child.pid)) {
    try {
      process.kill(pid, 'SIGKILL')
    } catch {
      // ended already
    }
  }
  return untilExited(child, 'the killed program to end')
}

// Stops the one thread `tid` (a ptrace stop; the process's other threads run on) for `ms`;
// resolves once it is stopped, with `resumed`, a promise of its going on again. Fails with `said` holding
// the reason where tracing another process is not permitted.
const THREAD_STOPPER = `
import ctypes, os, sys, time
libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
tid, seconds = int(sys.argv[1]), float(sys.argv[2])
for request in (0x4206, 0x4207):  # PTRACE_SEIZE, PTRACE_INTERRUPT
    if libc.ptrace(request, tid, None, None) != 0:
        sys.exit('ptrace: ' + os.strerror(ctypes.get_errno()))
os.waitpid(tid, 0x40000000)  # __WALL: the thread is in its stop
print('stopped', flush=True)
time.sleep(seconds)
libc.ptrace(17, tid, None, None)  # PTRACE_DETACH
`
export async function stopThreadFor(tid, ms) {
  const stopper = spawn('python3', ['-c', THREAD_STOPPER, String(tid), String(ms / 1000)], { stdio: ['ignore', 'pipe', 'pipe'] })
  const resumed = untilExited(stopper, 'the stopped thread to go on', ms + 20000)
  try {
    await waitForLine(stopper, /stopped/)
  } catch (error) {
    throw Object.assign(error, { said: error.message })
  }
  return { resumed }
}

// An environment written as NAME=value entries each ended by a NUL, as a Map.
export function environmentFrom(text) {
  return new Map(
    text
      .split('\0')
      .filter(Boolean)
      .map((entry) => [entry.slice(0, entry.indexOf('=')), entry.slice(entry.indexOf('=') + 1)]),
  )
}

// The environment process `pid` started with (a process's own later changes are not in it).
export function startEnvironment(pid) {
  return environmentFrom(readFileSync(`/proc/${pid}/environ`, 'utf8'))
}

// PIDs of running Velnor processes whose HOME is `home`.
export function instancesOf(home) {
  const pids = []
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const exe = readFileSync(`/proc/${pid}/cmdline`).toString().split('\0')[0]
      if (path.basename(exe) !== 'velnor') continue
      if (startEnvironment(pid).get('HOME') === home.HOME) pids.push(Number(pid))
    } catch {
      // gone meanwhile
    }
  }
  return pids
}

/**
 * The program `pid` and the engine's processes below it, each with its kind: "browser" (the
 * program itself), "renderer" or "other" (the zygotes and what runs without a sandbox). A renderer
 * is forked by the sandboxed zygote and keeps the zygote's command line.
 */
export function processTree(pid) {
  const table = new Map()
  for (const entry of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const ppid = Number(readFileSync(`/proc/${entry}/stat`, 'utf8').split(') ')[1].split(' ')[1])
      table.set(Number(entry), { ppid, cmdline: readFileSync(`/proc/${entry}/cmdline`, 'utf8') })
    } catch {
      // gone meanwhile
    }
  }
  const forkedBySandboxedZygote = (child) => {
    const parent = table.get(table.get(child).ppid)
    return Boolean(parent) && table.get(child).ppid !== pid && /--type=zygote/.test(parent.cmdline) && !/--no-zygote-sandbox/.test(parent.cmdline)
  }
  const tree = []
  const pending = [pid]
  while (pending.length) {
    const next = pending.pop()
    if (!table.has(next)) continue
    tree.push({ pid: next, kind: next === pid ? 'browser' : forkedBySandboxedZygote(next) ? 'renderer' : 'other' })
    for (const [child, entry] of table) if (entry.ppid === next) pending.push(child)
  }
  return tree
}

// The version that the program a restart started answers from its main page: it opens the
// same debugging port once it is up.
export async function successorVersion(port) {
  let browser
  await waitFor(async () => {
    try {
      browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true })
      return true
    } catch {
      return false
    }
  }, 'the successor to open its debugging port', 20000)
  const context = browser.contexts()[0]
  const main = await preparePage(context, await waitForPage(context, isMainPage))
  await main.waitForFunction(() => window.nativeBridge !== undefined)
  const version = await invoke(main, 'plugin:app|version')
  await browser.close().catch(() => {})
  return version
}

// The file's text once `predicate` holds for it.
export async function waitForFileText(file, predicate, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const text = existsSync(file) ? readFileSync(file, 'utf8') : ''
    if (predicate(text)) return text
    if (Date.now() > deadline) assert.fail(`${file} never held what was expected; it holds ${JSON.stringify(text)}`)
    await new Promise((r) => setTimeout(r, 50))
  }
}
