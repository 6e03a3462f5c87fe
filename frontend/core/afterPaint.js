import { systemClock } from './clock.js'

/**
 * Runs `task` in a task of its own once the next frame is drawn: a frame is drawn between an
 * animation frame's callback and the task that it schedules. Answers a function that cancels it.
 */
export function afterNextPaint(task) {
  let timer = 0
  const frame = requestAnimationFrame(() => {
    timer = systemClock.setTimeout(task, 0)
  })
  return () => {
    cancelAnimationFrame(frame)
    systemClock.clearTimeout(timer)
  }
}

// Idle time may not come while the page is busy or hidden; the work then runs this much later.
export const IDLE_WAIT_LIMIT_MS = 200

/**
 * Runs `task` once the next frame is drawn and the page has nothing more urgent to do (input,
 * timers, the frames after it), for work that shows nothing in view. Answers a function that
 * cancels it.
 */
export function idleAfterNextPaint(task) {
  let idle = 0
  const frame = requestAnimationFrame(() => {
    idle = requestIdleCallback(() => task(), { timeout: IDLE_WAIT_LIMIT_MS })
  })
  return () => {
    cancelAnimationFrame(frame)
    cancelIdleCallback(idle)
  }
}
