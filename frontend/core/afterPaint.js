/**
 * Runs `task` in a task of its own once the next frame is drawn: a frame is drawn between an
 * animation frame's callback and the task that it schedules. Answers a function that cancels it.
 */
export function afterNextPaint(task) {
  let timer = 0
  const frame = requestAnimationFrame(() => {
    timer = setTimeout(task, 0)
  })
  return () => {
    cancelAnimationFrame(frame)
    clearTimeout(timer)
  }
}
