// Key press to the next frame, as the typing benchmarks measure it.

export const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))]
export const ms = (value) => `${value.toFixed(1)} ms`

/**
 * Runs in the page on the element that takes the keys: every key's time from its press to the
 * frame after it goes to `window.__latencies`.
 */
export function recordKeyFrames(target) {
  window.__latencies = []
  target.addEventListener(
    'keydown',
    (event) => {
      const pressed = event.timeStamp
      // The frame after the key: the animation frame, then the task that follows its paint.
      requestAnimationFrame(() => {
        const channel = new MessageChannel()
        channel.port1.onmessage = () => window.__latencies.push(performance.now() - pressed)
        channel.port2.postMessage(null)
      })
    },
    true,
  )
}
