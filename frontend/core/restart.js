// The one way the front end restarts the program. What must be on disk first (a pending cache
// write, an unsaved note) registers with keepOnExit.js, so an update's restart never loses typing.

import { systemClock } from './clock.js'
import { ExitStage, keepOnExit, restartWork } from './keepOnExit.js'
import { invoke } from './nativeBridge.js'

// A flush that hangs must not keep an update from finishing; what it had not written by then
// is left to the next start's recovery.
export const RESTART_FLUSH_LIMIT_MS = 5000

/** Registers a storage write `flush` (may answer a promise) to run before every restart; answers its removal. */
export const onBeforeRestart = (flush) => keepOnExit(ExitStage.storage, { restart: flush })

async function runFlushes(clock) {
  const runs = restartWork().map(async (flush) => {
    try {
      await flush()
    } catch (error) {
      console.error('Writing before the restart failed:', error)
    }
  })
  let timer
  const limit = new Promise((resolve) => {
    timer = clock.setTimeout(resolve, RESTART_FLUSH_LIMIT_MS)
  })
  await Promise.race([Promise.all(runs), limit])
  clock.clearTimeout(timer)
}

/** Runs the registered flushes (at most RESTART_FLUSH_LIMIT_MS), then asks the host to restart. */
export async function restartApp({ clock = systemClock } = {}) {
  await runFlushes(clock)
  return invoke('plugin:process|restart')
}
