// Spelling benchmark in the real program, spelling on (English) beside off: process start until
// the main page's first script runs, and the time from a key press to the next frame while typing
// misspelt and correct words at the end of a 1 MB note. Run under a display:
//   xvfb-run -a node tests/bench/desktop/spelling.mjs [runs]
import { chromium } from 'playwright-core'
import { freePort, isMainPage, makeHome, startProgram, waitForCdp, waitForPage, VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { writeSettingsFiles } from '../../desktop/support/settings.mjs'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { noteOfSize } from '../support/noteContent.mjs'
import { ms, percentile } from '../support/keyFrames.mjs'
import { readyToTypeAtEnd } from './longNote.mjs'
import { startSignedIn } from './signedInProgram.mjs'
import { median } from './treeCost.mjs'

const runs = Number(process.argv[2] || 5)
const SETTINGS = [
  ['on (en-US)', { 'spelling.txt': 'en-US' }],
  ['off', { 'spelling.txt': 'off' }],
]
const WORDS = 'teh quick brwon fox jumps ovr the lazy dgo '

async function startUp(settings) {
  const home = makeHome('velnor-bench-')
  writeSettingsFiles(home, settings)
  const port = await freePort()
  const t0 = performance.timeOrigin + performance.now()
  const child = startProgram({ home, port })
  let browser
  try {
    browser = await chromium.connectOverCDP(await waitForCdp(port, child), { noDefaults: true })
    const page = await waitForPage(browser.contexts()[0], isMainPage)
    const stamp = await page
      .waitForFunction(() => (window.__velnorFirstScript === undefined ? undefined : performance.timeOrigin + window.__velnorFirstScript))
      .then((h) => h.jsonValue())
    return stamp - t0
  } finally {
    await browser?.close().catch(() => {})
    child.kill('SIGTERM')
    await child.exited
    home.remove()
  }
}

async function typing(service, settings) {
  const content = noteOfSize(1024 * 1024)
  const program = await startSignedIn(service, VELNOR_BIN, [{ title: 'Long', content }], settings)
  try {
    const { main } = program
    await readyToTypeAtEnd(main, program.made[0])
    for (const key of WORDS.repeat(3)) {
      await main.keyboard.press(key === ' ' ? 'Space' : `Key${key.toUpperCase()}`)
      await main.waitForTimeout(15)
    }
    const latencies = await main.evaluate(() => window.__latencies)
    return percentile(latencies, 0.95)
  } finally {
    await program.stop()
  }
}

const service = await startFakeNotesService()
try {
  const figures = new Map(SETTINGS.map(([name]) => [name, { startUp: [], p95: [] }]))
  for (let i = 0; i < runs; i += 1)
    for (const [name, settings] of SETTINGS) {
      figures.get(name).startUp.push(await startUp(settings))
      figures.get(name).p95.push(await typing(service, settings))
    }
  console.log(`spelling on beside off, ${runs} runs each, medians (each run's figure in brackets)`)
  for (const [name, { startUp: starts, p95 }] of figures) {
    console.log(`spelling ${name}`)
    console.log(`  start to first script: ${ms(median(starts))} (${starts.map(ms).join(', ')})`)
    console.log(`  key press to next frame in a 1 MB note, 95th percentile: ${ms(median(p95))} (${p95.map(ms).join(', ')})`)
  }
} finally {
  await service.close()
}
