// Bridge benchmark: round trips from a page to the host and back through Velnor's bridge
// (key, check, dispatch of plugin:app|version) and through a bare QWebChannel, in one run.
//   xvfb-run -a node tests/bench/desktop/bridge.mjs [calls]
import path from 'node:path'
import { chromium } from 'playwright-core'
import { freePort, launch, makeHome, startProgram, waitForPage } from '../../desktop/support/harness.mjs'
import { stopChild } from '../../desktop/support/exits.mjs'
import { BARE_PROGRAM_ENV } from './bareProgram.mjs'

const calls = Number(process.argv[2] || 3000)
const BARE_BIN = process.env.VELNOR_BARE_CHANNEL_BIN || path.resolve('build/tests/bench/desktop/velnor_bench_bare_channel')

const timeCalls = (fn) => `(async () => {
  const call = ${fn}
  for (let i = 0; i < 200; i++) await call()
  const times = []
  const start = performance.now()
  for (let i = 0; i < ${calls}; i++) {
    const t = performance.now()
    await call()
    times.push(performance.now() - t)
  }
  const mean = (performance.now() - start) / ${calls}
  times.sort((a, b) => a - b)
  return { mean, median: times[Math.floor(times.length / 2)], p99: times[Math.floor(times.length * 0.99)] }
})()`

async function bare() {
  const home = makeHome('velnor-bench-')
  const port = await freePort()
  const child = startProgram({ home, port, bin: BARE_BIN, env: BARE_PROGRAM_ENV })
  try {
    for (let i = 0; i < 300; i++) {
      try {
        if ((await fetch(`http://127.0.0.1:${port}/json/version`)).ok) break
      } catch {}
      await new Promise((r) => setTimeout(r, 50))
    }
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true })
    const page = await waitForPage(browser.contexts()[0], (u) => u.startsWith('bare://'))
    await page.waitForFunction(() => typeof window.bareInvoke === 'function')
    const result = await page.evaluate(timeCalls(`() => window.bareInvoke({})`))
    await browser.close().catch(() => {})
    return result
  } finally {
    await stopChild(child, 'the program')
    home.remove()
  }
}

async function velnor() {
  const app = await launch()
  try {
    return await app.main.evaluate(timeCalls(`() => window.nativeBridge.invoke('plugin:app|version')`))
  } finally {
    await app.close()
  }
}

const v = await velnor()
const b = await bare()
// performance.now() is clamped to 0.1 ms in this engine, so the mean over all calls is
// the finer figure.
const line = (name, r) =>
  `bridge ${name} median ${r.median.toFixed(3)} ms  p99 ${r.p99.toFixed(3)} ms  mean ${r.mean.toFixed(4)} ms`
console.log(`${line('velnor', v)}  (${calls} calls)`)
console.log(line('bare  ', b))
console.log(`ratio median ${(v.median / b.median).toFixed(3)}  mean ${(v.mean / b.mean).toFixed(3)}`)
