// A clock for code that takes its timers as an argument: time moves only in `advance`, which
// runs the timers that come due in their order and lets the promises they start settle.

const settle = () => new Promise((resolve) => setTimeout(resolve))

export function createFakeClock(start = 0) {
  let now = start
  let nextId = 1
  const timers = new Map()

  const add = (run, ms, every) => {
    const id = nextId++
    timers.set(id, { at: now + ms, every, run })
    return id
  }
  const remove = (id) => {
    timers.delete(id)
  }

  function nextDue(end) {
    let due = null
    for (const [id, timer] of timers) {
      if (timer.at <= end && (!due || timer.at < due.timer.at)) due = { id, timer }
    }
    return due
  }

  return {
    now: () => now,
    setTimeout: (run, ms) => add(run, ms, null),
    clearTimeout: remove,
    setInterval: (run, ms) => add(run, ms, ms),
    clearInterval: remove,
    /** How many timers are set. */
    pending: () => timers.size,
    async advance(ms) {
      const end = now + ms
      for (let due = nextDue(end); due; due = nextDue(end)) {
        now = due.timer.at
        if (due.timer.every) due.timer.at += due.timer.every
        else timers.delete(due.id)
        due.timer.run()
        await settle()
      }
      now = end
      await settle()
    },
  }
}
