// The page's clock. What reads the time or waits takes one, the system's by default, so that a
// test can hand in its own and move time itself. The system's looks the timer functions up at
// each call. `monotonic` counts milliseconds that only move forward, whatever is done to the
// wall clock that `now` reads: for how long ago something happened.
export const systemClock = Object.freeze({
  now: () => Date.now(),
  monotonic: () => performance.now(),
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (id) => clearTimeout(id),
  setInterval: (run, ms) => setInterval(run, ms),
  clearInterval: (id) => clearInterval(id),
})
