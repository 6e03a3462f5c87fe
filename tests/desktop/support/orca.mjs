// The real Orca on a test's own desktop, with no speech engine: its speech start-up is replaced
// in the prefs folder's orca-customizations.py (speech-dispatcher never starts), and what it
// would say is read from its debug log's "SPEECH OUTPUT" lines as it writes them.
import { spawn } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { waitFor } from './harness.mjs'

// The text, then maybe the voice's name and its settings: "SPEECH OUTPUT: 'Saved.' voice=system{…}".
const SPOKEN = /SPEECH OUTPUT: '(.*)'(?: voice=[^{]*)?(?:\{.*\})?$/

/**
 * Starts Orca on the session bus `busAddress` (whose accessibility bus runs) and the X server of
 * `env`; answers once it has said that it is on.
 */
export async function startOrca(home, busAddress, env) {
  const prefs = path.join(home.HOME, 'orca-prefs')
  mkdirSync(prefs, { recursive: true })
  // Orca opens its debug file block-buffered: a line it has said could wait there unread while it
  // falls quiet. The customizations load after the file is open, so they make it line-buffered.
  writeFileSync(
    path.join(prefs, 'orca-customizations.py'),
    'import orca.debug\nimport orca.speech\norca.speech.init = lambda: None\nif orca.debug.debugFile:\n    orca.debug.debugFile.reconfigure(line_buffering=True)\n',
  )
  const log = path.join(home.HOME, 'orca-debug.log')
  const child = spawn('orca', ['-u', prefs, '--debug-file', log], {
    env: { ...env, HOME: home.HOME, DBUS_SESSION_BUS_ADDRESS: busAddress },
    stdio: 'ignore',
  })
  const spoken = () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').map((line) => SPOKEN.exec(line)?.[1]).filter((text) => text !== undefined) : [])
  await waitFor(() => spoken().includes('Screen reader on.'), 'Orca to start', 30000)
  return {
    /** Everything Orca said so far, in order. */
    spoken,
    /**
     * Waits until Orca has taken in what it was sent: its log has not grown for a while. Orca
     * drops a notification that comes while over 100 events wait in its queue (its "deluge"),
     * as when a page has just built a large part of its tree.
     */
    async settled(quietMs = 500, timeoutMs = 30000) {
      const deadline = Date.now() + timeoutMs
      let size = -1
      let since = Date.now()
      for (;;) {
        const now = existsSync(log) ? statSync(log).size : 0
        if (now !== size) {
          size = now
          since = Date.now()
        } else if (Date.now() - since >= quietMs) return
        if (Date.now() > deadline) throw new Error('Orca never fell quiet')
        await new Promise((resolve) => setTimeout(resolve, 50))
      }
    },
    /** Where what it says from now on begins, for `waitForSpoken`. */
    mark: () => spoken().length,
    /** Waits until Orca has said something that holds `text` after `from`; answers that. */
    async waitForSpoken(from, text, timeoutMs = 10000) {
      let found
      await waitFor(() => (found = spoken().slice(from).find((said) => said.includes(text))), `Orca to say "${text}"; it said ${JSON.stringify(spoken().slice(from))}`, timeoutMs)
      return found
    },
    /** Whether Orca's queue overflowed at some point ("DELUGE" in its log). */
    overflowed: () => existsSync(log) && readFileSync(log, 'utf8').includes('DELUGE'),
    stop() {
      child.kill('SIGTERM')
    },
  }
}
