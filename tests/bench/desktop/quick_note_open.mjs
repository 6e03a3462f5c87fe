// Quick-note benchmark: from the press of the global shortcut until the quick-note editor
// takes typed keys, for the first opening of the window (prepared off screen once the main
// page has loaded) and for a later one (the window was closed in between; the host has
// prepared the next one off screen). Keys go through
// one XTest client that stays connected, so no process start is counted; after the press
// it types a key every few milliseconds, and the open counts as done when the first one
// reaches the editor (a prepared page claims focus before it is shown, so its focus says
// nothing). Run under a display:
//   xvfb-run -a node tests/bench/desktop/quick_note_open.mjs [runs]
import { spawn } from 'node:child_process'
import { createInterface } from 'node:readline'
import { launch, waitForPage } from '../../desktop/support/harness.mjs'
import { XLIB_PRELUDE } from '../../desktop/support/x11.mjs'

const runs = Number(process.argv[2] || 7)
const TYPE_EVERY_MS = 4
// Start-up, the prepared page included, takes seconds on a busy machine.
const SETTLE_MS = Number(process.env.VELNOR_BENCH_SETTLE_MS || 3000)

// Reads "press" (Ctrl+Space) or "type" (the key a) a line at a time and answers each with
// the wall-clock milliseconds at which the X server had the events.
const KEYS = `${XLIB_PRELUDE}
import time
t = ctypes.cdll.LoadLibrary('libXtst.so.6')
t.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
ctrl, space, a = keycode(b'Control_L'), keycode(b'space'), keycode(b'a')
def keys(codes):
    for c in codes: t.XTestFakeKeyEvent(d, c, 1, 0)
    for c in reversed(codes): t.XTestFakeKeyEvent(d, c, 0, 0)
    x.XSync(d, 0)
    print(int(time.time() * 1000), flush=True)
for line in sys.stdin:
    keys([ctrl, space] if line.strip() == 'press' else [a])
`

function keyClient() {
  const child = spawn('python3', ['-c', KEYS], { stdio: ['pipe', 'pipe', 'inherit'] })
  const answers = createInterface({ input: child.stdout })
  const pending = []
  answers.on('line', (line) => pending.shift()?.(Number(line)))
  const send = (what) =>
    new Promise((resolve) => {
      pending.push(resolve)
      child.stdin.write(`${what}\n`)
    })
  return { press: () => send('press'), type: () => send('type'), close: () => child.stdin.end() }
}

const typed = () => document.getElementById('noteContent')?.value.length > 0

async function openOnce(keys, page) {
  await page.evaluate(() => {
    window.__firstInput = undefined
    document.getElementById('noteContent').addEventListener('input', () => (window.__firstInput ??= Date.now()))
  })
  const pressedAt = await keys.press()
  let typing = true
  const typer = (async () => {
    while (typing) {
      await keys.type()
      await new Promise((r) => setTimeout(r, TYPE_EVERY_MS))
    }
  })()
  try {
    await page.waitForFunction(typed, null, { polling: 2, timeout: 20000 })
    const elapsed = (await page.evaluate(() => window.__firstInput)) - pressedAt
    typing = false
    await typer
    await page.evaluate(() => window.nativeBridge.invoke('plugin:window|close')).catch(() => {})
    while (!page.isClosed()) await new Promise((r) => setTimeout(r, 50))
    return elapsed
  } finally {
    typing = false
  }
}

async function nextPrepared(app) {
  const next = await waitForPage(app.context, (u) => u.endsWith('/quick-note.html'), 20000)
  await next.waitForFunction(() => document.readyState === 'complete', null, { timeout: 20000 })
  await new Promise((r) => setTimeout(r, 500))
  return next
}

const first = []
const later = []
const keys = keyClient()
try {
  for (let i = 0; i < runs; i++) {
    const app = await launch()
    try {
      await new Promise((r) => setTimeout(r, SETTLE_MS)) // a first press comes after start-up
      first.push(await openOnce(keys, await nextPrepared(app)))
      later.push(await openOnce(keys, await nextPrepared(app)))
    } finally {
      await app.close()
    }
  }
} finally {
  keys.close()
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
console.log(`quick note first open  median ${median(first).toFixed(1)} ms (${first.map((x) => x.toFixed(0)).join(', ')})`)
console.log(`quick note second open median ${median(later).toFixed(1)} ms (${later.map((x) => x.toFixed(0)).join(', ')})`)
