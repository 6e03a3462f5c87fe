// The one way a desktop test waits for a process it started to end: with a time limit, and a
// failure that says which end it waited for (and what the process said, where that is kept),
// so that an end that never comes fails its case instead of holding the whole file.

/** Whether `child` has ended, by an exit or a signal. */
export const ended = (child) => child.exitCode !== null || child.signalCode !== null

/** Resolves with {code, signal} once `child` has ended; fails after `timeoutMs` naming `what`. */
export function untilExited(child, what, timeoutMs = 20000) {
  if (ended(child)) return Promise.resolve({ code: child.exitCode, signal: child.signalCode })
  return new Promise((resolve, reject) => {
    const onExit = (code, signal) => {
      clearTimeout(timer)
      resolve({ code, signal })
    }
    const timer = setTimeout(() => {
      child.off('exit', onExit)
      const said = child.output ?? child.said ?? ''
      reject(new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what} (pid ${child.pid})${said ? `; it said:\n${said.slice(-4000)}` : ''}`))
    }, timeoutMs)
    child.once('exit', onExit)
  })
}

/** Ends `child` with SIGTERM, SIGKILL should it still run after `graceMs`; resolves once it has ended. */
export async function stopChild(child, what, graceMs = 5000) {
  if (ended(child)) return
  child.kill('SIGTERM')
  try {
    await untilExited(child, `${what} to end on SIGTERM`, graceMs)
  } catch {
    child.kill('SIGKILL')
    await untilExited(child, `${what} to end on SIGKILL`)
  }
}
