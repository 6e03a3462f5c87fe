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

/**
 * Types `keys` keys into what has the focus, one every 15 ms (a blank every twelfth), on a page
 * where `recordKeyFrames` runs: answers the median and the p95 of their times to the next frame.
 */
export async function typeTimed(page, keys) {
  for (let i = 0; i < keys; i += 1) {
    await page.keyboard.press(i % 12 === 11 ? 'Space' : 'KeyA')
    await page.waitForTimeout(15)
  }
  // The key that moves the focus in may come before the listener sees it.
  await page.waitForFunction((count) => window.__latencies.length >= count - 1, keys)
  const latencies = await page.evaluate(() => window.__latencies)
  return { median: percentile(latencies, 0.5), p95: percentile(latencies, 0.95) }
}
