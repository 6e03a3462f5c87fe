// Idle-memory benchmark: the proportional set size (PSS, from /proc/<pid>/smaps_rollup)
// summed over the process and all its descendants (browser, renderers, GPU and utility
// processes), once the main page has loaded and the program has been left alone for a
// while; for Velnor and for a bare Qt WebEngine window on a one-line page. Velnor's
// figure is taken once as started (with the quick-note window it prepares off screen) and
// once after that window was used and closed (with the next one prepared). Run under a
// display:
//   xvfb-run -a node tests/bench/desktop/idle_memory.mjs [runs] [settle-ms]
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { chromium } from 'playwright-core'
import { freePort, isMainPage, makeHome, processTree, startProgram, waitForCdp, waitForPage, VELNOR_BIN } from '../../desktop/support/harness.mjs'

const runs = Number(process.argv[2] || 3)
const settleMs = Number(process.argv[3] || 5000)
const BARE_BIN = process.env.VELNOR_BARE_BIN || path.resolve('build/tests/bench/desktop/velnor_bench_bare_window')

// PSS in KiB of `pid` and every process below it, and how many processes that was.
function treePss(pid) {
  let total = 0
  let processes = 0
  for (const p of processTree(pid)) {
    try {
      const rollup = readFileSync(`/proc/${p}/smaps_rollup`, 'utf8')
      total += Number(rollup.match(/^Pss:\s+(\d+) kB/m)[1])
      processes++
    } catch {
      // gone meanwhile
    }
  }
  return { kib: total, processes }
}

// The quick-note page the host keeps ready off screen, once it has loaded.
async function preparedQuickNote(context) {
  const prepared = await waitForPage(context, (u) => u.endsWith('/quick-note.html'))
  await prepared.waitForFunction(() => window.nativeBridge !== undefined && document.readyState === 'complete')
  return prepared
}

// Opens the prepared quick-note window once and closes it, so the host prepares the next one.
async function useQuickNoteOnce(context, shown) {
  execFileSync('xdotool', ['key', 'ctrl+space'])
  await shown.waitForFunction(() => document.hasFocus())
  await shown.evaluate(() => window.nativeBridge.invoke('plugin:window|close')).catch(() => {})
  while (!shown.isClosed()) await new Promise((r) => setTimeout(r, 50))
  await preparedQuickNote(context)
}

async function measure(bin, { quickNote = false } = {}) {
  const home = makeHome('velnor-bench-')
  const port = await freePort()
  const child = startProgram({ home, port, bin })
  let browser
  try {
    browser = await chromium.connectOverCDP(await waitForCdp(port, child), { noDefaults: true })
    const page = await waitForPage(browser.contexts()[0], (u) => u.startsWith('bare://') || isMainPage(u))
    await page.waitForFunction(() => document.readyState === 'complete')
    const prepared = bin === VELNOR_BIN ? await preparedQuickNote(browser.contexts()[0]) : null
    if (quickNote) await useQuickNoteOnce(browser.contexts()[0], prepared)
    // The debugging connection costs memory of its own: measure without it.
    await browser.close().catch(() => {})
    browser = null
    await new Promise((r) => setTimeout(r, settleMs))
    return treePss(child.pid)
  } finally {
    await browser?.close().catch(() => {})
    child.kill('SIGTERM')
    await child.exited
    home.remove()
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
const velnor = []
const prepared = []
const bare = []
const processes = {}
for (let i = 0; i < runs; i++) {
  const b = await measure(BARE_BIN)
  bare.push(b.kib / 1024)
  processes.bare = b.processes
  const v = await measure(VELNOR_BIN)
  velnor.push(v.kib / 1024)
  processes.velnor = v.processes
  const p = await measure(VELNOR_BIN, { quickNote: true })
  prepared.push(p.kib / 1024)
  processes.prepared = p.processes
}
const mb = median(bare)
const list = (xs) => xs.map((x) => x.toFixed(1)).join(', ')
const line = (name, xs, n) =>
  console.log(`idle PSS ${name} median ${median(xs).toFixed(1)} MiB over ${n} processes, ratio to bare ${(median(xs) / mb).toFixed(3)} (runs: ${list(xs)})`)
line('bare window                       ', bare, processes.bare)
line('velnor (quick note prepared)      ', velnor, processes.velnor)
line('velnor, quick note used and closed', prepared, processes.prepared)
