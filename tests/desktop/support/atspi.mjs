// The desktop's accessibility bus as a screen reader sees it: the tree of an application and the
// focus events, read through at-spi2-core's own client library (atspi.py).
import { execFile, spawn } from 'node:child_process'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { promisify } from 'node:util'
import { waitForLine } from './harness.mjs'

const READER = path.join(path.dirname(fileURLToPath(import.meta.url)), 'atspi.py')
// Debian's own python3, which has gi; another one earlier on PATH may not.
const PYTHON = '/usr/bin/python3'

// The variables with which a user turns accessibility on or off by hand, all unset: for a test of
// what the program does with the desktop's switch alone.
export const NOTHING_ABOUT_ACCESSIBILITY = Object.freeze({
  QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY: undefined,
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON: undefined,
  QT_ACCESSIBILITY: undefined,
  NO_AT_BRIDGE: undefined,
  AT_SPI_BUS_ADDRESS: undefined,
})

/** The accessible tree of the application of process `pid` on `busAddress`'s desktop, or null. */
export async function accessibleTree(busAddress, pid) {
  const { stdout } = await promisify(execFile)(PYTHON, [READER, 'tree', String(pid)], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress },
    maxBuffer: 64 * 1024 * 1024,
  })
  return JSON.parse(stdout)
}

/** Every node of `tree` for which `match` holds, depth first. */
export function findNodes(tree, match) {
  const found = []
  const visit = (node) => {
    if (match(node)) found.push(node)
    for (const child of node.children ?? []) visit(child)
  }
  if (tree) visit(tree)
  return found
}

/** The names of `node` and of everything below it, joined: what a screen reader reads in it. */
export const textWithin = (node) => findNodes(node, () => true).map((n) => n.text ?? n.name).join(' ')

/** Polls the tree of `pid` until `check(tree)` gives something; gives that. */
export async function waitForTree(busAddress, pid, check, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs
  let tree = null
  for (;;) {
    tree = await accessibleTree(busAddress, pid)
    const found = check(tree)
    if (found) return found
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what} in the accessible tree: ${JSON.stringify(tree)?.slice(0, 4000)}`)
    await new Promise((r) => setTimeout(r, 250))
  }
}

/**
 * Records the desktop's focus and window-activation events from now on. Start it before the
 * program: Qt's bridge sends only the kinds of event that listeners had asked for when it joined.
 */
export async function watchFocus(busAddress) {
  const reader = spawn(PYTHON, [READER, 'events'], {
    env: { ...process.env, DBUS_SESSION_BUS_ADDRESS: busAddress },
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  await waitForLine(reader, /^ready$/m)
  const events = []
  let pending = ''
  reader.stdout.on('data', (data) => {
    pending += data
    const lines = pending.split('\n')
    pending = lines.pop()
    for (const line of lines) if (line.startsWith('{')) events.push(JSON.parse(line))
  })
  return {
    events,
    /** Where the events from now on begin, for `waitFor`. */
    mark: () => events.length,
    /** Waits until an event after `from` satisfies `match`; gives it. */
    async waitFor(from, match, what, timeoutMs = 15000) {
      const deadline = Date.now() + timeoutMs
      for (;;) {
        const found = events.slice(from).find(match)
        if (found) return found
        if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}; events: ${JSON.stringify(events.slice(from))}`)
        await new Promise((r) => setTimeout(r, 50))
      }
    },
    stop: () => reader.kill('SIGTERM'),
  }
}
