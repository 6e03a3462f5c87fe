// A storage write that may wait: many changes in a row cost one write, made shortly after the
// last of them, or at once when the page is hidden or goes away.
import { systemClock } from './clock.js'
import { ExitStage, keepOnExit } from './keepOnExit.js'

export function createCoalescedWrite(write, delayMs = 300, clock = systemClock) {
  let timer = null

  function flush() {
    if (timer === null) return
    clock.clearTimeout(timer)
    timer = null
    write()
  }

  function schedule() {
    if (timer !== null) clock.clearTimeout(timer)
    timer = clock.setTimeout(flush, delayMs)
  }

  keepOnExit(ExitStage.storage, { pageHide: flush })

  /** Drops a pending write: what it would have written no longer belongs there. */
  function cancel() {
    clock.clearTimeout(timer)
    timer = null
  }

  return { schedule, flush, cancel, pending: () => timer !== null }
}
