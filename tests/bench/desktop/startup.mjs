// Start-up benchmark: process start until the main page's first script runs, for Velnor
// and for a bare Qt WebEngine window on a one-line page. Run under a display:
//   xvfb-run -a node tests/bench/desktop/startup.mjs [runs]
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { chromium } from 'playwright-core'
import { freePort, isMainPage, makeHome, startProgram, waitForPage, VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { stopChild } from '../../desktop/support/exits.mjs'
import { BARE_PROGRAM_ENV } from './bareProgram.mjs'

const runs = Number(process.argv[2] || 9)
const BARE_BIN = process.env.VELNOR_BARE_BIN || path.resolve('build/tests/bench/desktop/velnor_bench_bare_window')

async function measure(bin, readStamp, args = [], startMinimized = false) {
  const home = makeHome('velnor-bench-')
  if (startMinimized) {
    const dir = path.join(home.XDG_CONFIG_HOME, 'com.velnor.desktop')
    mkdirSync(dir, { recursive: true })
    writeFileSync(path.join(dir, 'start_minimized.txt'), 'true')
  }
  const port = await freePort()
  const t0 = performance.timeOrigin + performance.now()
  const child = startProgram({ home, args, port, bin, env: bin === BARE_BIN ? BARE_PROGRAM_ENV : {} })
  let browser
  try {
    const deadline = Date.now() + 30000
    for (;;) {
      try {
        const res = await fetch(`http://127.0.0.1:${port}/json/version`)
        if (res.ok) break
      } catch {}
      if (Date.now() > deadline) throw new Error('no debugging port')
      await new Promise((r) => setTimeout(r, 20))
    }
    browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { noDefaults: true })
    const page = await waitForPage(browser.contexts()[0], (u) => u.startsWith('bare://') || isMainPage(u))
    const stamp = await page.waitForFunction(readStamp).then((h) => h.jsonValue())
    return stamp - t0
  } finally {
    await browser?.close().catch(() => {})
    await stopChild(child, 'the program')
    home.remove()
  }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

const velnor = []
const bare = []
const hidden = []
const firstScript = () =>
  window.__velnorFirstScript === undefined ? undefined : performance.timeOrigin + window.__velnorFirstScript
const mainStarted = () => {
  const [mark] = performance.getEntriesByName('velnor:main-started', 'mark')
  return mark === undefined ? undefined : performance.timeOrigin + mark.startTime
}
const appModule = []
for (let i = 0; i < runs; i++) {
  bare.push(await measure(BARE_BIN, () => window.__started))
  velnor.push(await measure(VELNOR_BIN, firstScript))
  appModule.push(await measure(VELNOR_BIN, mainStarted))
  hidden.push(await measure(VELNOR_BIN, firstScript, ['--autostart'], true))
}
const mv = median(velnor)
const mb = median(bare)
console.log(`startup velnor median ${mv.toFixed(1)} ms (runs: ${velnor.map((x) => x.toFixed(0)).join(', ')})`)
console.log(`startup bare   median ${mb.toFixed(1)} ms (runs: ${bare.map((x) => x.toFixed(0)).join(', ')})`)
console.log(`ratio ${(mv / mb).toFixed(3)}`)
console.log(`startup velnor, app module running (bundle loaded) median ${median(appModule).toFixed(1)} ms`)
console.log(`startup --autostart, start minimized (main hidden) median ${median(hidden).toFixed(1)} ms`)
