import { expect, test } from 'vitest'
import { createCoalescedWrite } from '../../frontend/core/coalescedWrite.js'
import { turnVisibility } from './support/visibility.js'

/** A clock whose time moves only when the test says so. */
function manualClock() {
  let now = 0
  let nextId = 1
  const timers = new Map()
  return {
    now: () => now,
    setTimeout(run, ms) {
      timers.set(nextId, { run, at: now + ms })
      return nextId++
    },
    clearTimeout: (id) => timers.delete(id),
    advance(ms) {
      now += ms
      for (const [id, timer] of [...timers].sort((a, b) => a[1].at - b[1].at)) {
        if (timer.at > now) continue
        timers.delete(id)
        timer.run()
      }
    },
  }
}

test.each([
  ['changes in a row cost one write, a pause after the last', (w, clock) => (w.schedule(), clock.advance(200), w.schedule(), clock.advance(299)), 0, 1],
  ['a flush writes at once and leaves no timer', (w) => (w.schedule(), w.flush()), 1, 1],
  ['a cancelled write never happens', (w) => (w.schedule(), w.cancel()), 0, 0],
  ['the page going writes what waits', (w) => (w.schedule(), window.dispatchEvent(new Event('pagehide'))), 1, 1],
  ['the page turning hidden writes what waits', (w) => (w.schedule(), turnVisibility('hidden')), 1, 1],
  ['a flush with nothing waiting writes nothing', (w) => w.flush(), 0, 0],
])('%s', (_name, act, writesNow, writesLater) => {
  const clock = manualClock()
  let writes = 0
  const write = createCoalescedWrite(() => (writes += 1), 300, clock)
  act(write, clock)
  expect(writes).toBe(writesNow)
  clock.advance(300)
  expect(writes).toBe(writesLater)
  expect(write.pending()).toBe(false)
})
