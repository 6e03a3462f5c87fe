// The program's top-level windows as the X server sees them, through xdotool and xprop: the
// main window, the boxes and dialogs put up over it, and real key presses sent to them.
import { execFileSync } from 'node:child_process'

// xdotool exits 1 when no window matches.
function lines(command, args) {
  try {
    return execFileSync(command, args, { encoding: 'utf8' }).split('\n').filter(Boolean)
  } catch {
    return []
  }
}

/** The shown windows of the process `pid`, as X window ids. */
export const shownWindowsOf = (pid) => lines('xdotool', ['search', '--onlyvisible', '--pid', String(pid)]).map(Number)

/** The title, class, owner and states of a window, as xprop reads them. */
export function windowInfo(id) {
  const props = lines('xprop', ['-id', String(id), 'WM_NAME', '_NET_WM_NAME', 'WM_CLASS', 'WM_TRANSIENT_FOR', '_NET_WM_STATE'])
  const value = (name) => props.find((line) => line.startsWith(`${name}(`))
  const texts = (line) => [...(line ?? '').matchAll(/"((?:[^"\\]|\\.)*)"/g)].map((m) => m[1])
  const owner = /window id # (0x[0-9a-f]+)/.exec(value('WM_TRANSIENT_FOR') ?? '')
  return {
    id,
    name: texts(value('WM_NAME'))[0],
    netName: texts(value('_NET_WM_NAME'))[0],
    wmClass: texts(value('WM_CLASS')),
    transientFor: owner ? Number(owner[1]) : null,
    states: (value('_NET_WM_STATE') ?? '').split('=').slice(1).join('=').split(',').map((s) => s.trim()).filter(Boolean),
  }
}

/** The main window of the process `pid`: its one shown window that belongs to no other. */
export function mainWindowOf(pid) {
  const own = shownWindowsOf(pid).map(windowInfo).filter((w) => w.transientFor === null)
  if (own.length !== 1) throw new Error(`expected one main window, found ${JSON.stringify(own)}`)
  return own[0]
}

/** The shown windows put up over `owner` (a window id). */
export const windowsOver = (pid, owner) => shownWindowsOf(pid).map(windowInfo).filter((w) => w.transientFor === owner)

/** The one window put up over `owner`, once it is shown. */
export async function waitForWindowOver(pid, owner, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const over = windowsOver(pid, owner)
    if (over.length === 1) return over[0]
    if (Date.now() > deadline) throw new Error(`no window came up over ${owner}: ${JSON.stringify(over)}`)
    await new Promise((r) => setTimeout(r, 100))
  }
}

/** Waits until nothing is shown over `owner` any more. */
export async function waitForNothingOver(pid, owner, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs
  while (windowsOver(pid, owner).length > 0) {
    if (Date.now() > deadline) throw new Error(`a window over ${owner} stayed`)
    await new Promise((r) => setTimeout(r, 100))
  }
}

/** Gives `id` the keyboard focus and presses `keys` there, through the X server. */
export function pressKeys(id, ...keys) {
  execFileSync('xdotool', ['windowfocus', '--sync', String(id), 'key', ...keys])
}

/** Gives `id` the keyboard focus and types `text` there, through the X server. */
export function typeText(id, text) {
  execFileSync('xdotool', ['windowfocus', '--sync', String(id), 'type', text])
}

// The name of the window that has the keyboard focus, or '' while none has it.
export function focusedWindowName() {
  try {
    return execFileSync('xdotool', ['getwindowfocus', 'getwindowname']).toString().trim()
  } catch {
    return ''
  }
}
