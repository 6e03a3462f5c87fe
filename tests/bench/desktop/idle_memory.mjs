// Idle-memory benchmark: the proportional set size (PSS, from /proc/<pid>/smaps_rollup) of a
// process tree once its main page has loaded and it has been left alone for a while, by process
// type (the browser process, each renderer, the rest: zygotes, GPU and utility processes), for a
// bare Qt WebEngine window on a one-line page and for Velnor on the sign-in page and signed in
// with 40 and with 1,000 notes on the home page (started from the cached list of an earlier run,
// every sidebar row and card in place). Velnor is measured as started, with the quick-note page
// it prepares off screen, and once more on the sign-in page after that window was used and closed
// (with the next one prepared). PSS splits a shared page among every process that maps it, and the
// private column counts the pages that no other process maps, so other Qt WebEngine programs
// running meanwhile lower both (the engine's library is the largest share): compare figures taken
// in one quiet time window. Run under a display:
//   xvfb-run -a node tests/bench/desktop/idle_memory.mjs [runs] [settle-ms]
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { chromium } from 'playwright-core'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { addAccount, sessionStorageFor } from '../../support/accounts.mjs'
import { freePort, isMainPage, makeHome, processTree, startProgram, waitForCdp, waitForPage, VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { stopChild } from '../../desktop/support/exits.mjs'
import { BARE_PROGRAM_ENV } from './bareProgram.mjs'
import { noteOfSize } from '../support/noteContent.mjs'
import { untilState, writeStorage } from '../../support/stores.mjs'
import { StorageKeys } from '../../../frontend/core/storage.js'

const runs = Number(process.argv[2] || 3)
const settleMs = Number(process.argv[3] || 5000)
const BARE_BIN = process.env.VELNOR_BARE_BIN || path.resolve('build/tests/bench/desktop/velnor_bench_bare_window')
const NOTEBOOKS = 10
const NOTE_BYTES = 800

const rollupKib = (rollup, field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm').exec(rollup)?.[1] ?? 0)

// PSS and private memory in MiB of `root` and every process below it, by process type.
function treeMemory(root) {
  const figures = { browser: 0, renderers: [], others: 0, total: 0, private: 0, processes: 0 }
  for (const { pid, kind } of processTree(root)) {
    let rollup
    try {
      rollup = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
    } catch {
      continue // gone meanwhile
    }
    const pss = rollupKib(rollup, 'Pss') / 1024
    figures.total += pss
    figures.private += (rollupKib(rollup, 'Private_Clean') + rollupKib(rollup, 'Private_Dirty')) / 1024
    figures.processes++
    if (kind === 'browser') figures.browser += pss
    else if (kind === 'renderer') figures.renderers.push(pss)
    else figures.others += pss
  }
  figures.renderers.sort((a, b) => b - a)
  return figures
}

// The quick-note page the host keeps ready off screen, once it has loaded.
async function preparedQuickNote(context) {
  const prepared = await waitForPage(context, (u) => u.endsWith('/quick-note.html'), 60000)
  // Polled by time: a page that was never shown draws no animation frames.
  await prepared.waitForFunction(() => window.nativeBridge !== undefined && document.readyState === 'complete', null, {
    polling: 100,
    timeout: 60000,
  })
  return prepared
}

// Opens the prepared quick-note window once and closes it, so the host prepares the next one.
async function useQuickNoteOnce(context, shown) {
  execFileSync('xdotool', ['key', 'ctrl+space'])
  await shown.waitForFunction(() => document.hasFocus(), null, { polling: 100, timeout: 60000 })
  await shown.evaluate(() => window.nativeBridge.invoke('plugin:window|close')).catch(() => {})
  while (!shown.isClosed()) await new Promise((r) => setTimeout(r, 50))
  await preparedQuickNote(context)
}

// The home page with the list in the store, every tree row rendered and the cards shown.
async function homeComplete(page, count) {
  await untilState(
    page,
    ({ notes }, n) => {
      if (!notes || notes.listLoading || notes.notes.length < n) return false
      const rows = document.querySelectorAll('.notes-area .tree-row').length
      const tree = notes.notes.filter((x) => x.type === 'folder' || (!x.parent_id && !x.is_pinned)).length
      return rows >= tree && document.querySelectorAll('.recent-grid .note-card').length > 0
    },
    count,
    { timeout: 120000, polling: 250 },
  )
}

function accountWithNotes(service, count) {
  const account = addAccount(service)
  const notebooks = Array.from({ length: NOTEBOOKS }, (_, i) =>
    service.data.makeNote(account.user.id, { title: `Notebook ${i}`, type: 'folder' }),
  )
  const base = Date.parse('2026-01-01T00:00:00Z')
  for (let i = 0; i < count - NOTEBOOKS; i++) {
    const note = service.data.makeNote(account.user.id, {
      title: `Note ${i}`,
      content: noteOfSize(NOTE_BYTES),
      // Half of the notes in notebooks, half at the top level.
      parent_id: i % 2 ? notebooks[i % NOTEBOOKS].id : null,
    })
    note.is_pinned = i % 50 === 0
    // Spread over weeks and out of list order, so the cards show ages and days.
    note.updated_at = new Date(base + ((i * 7919) % count) * 3600000).toISOString()
  }
  return account
}

async function withProgram(bin, home, work) {
  const port = await freePort()
  const child = startProgram({ home, port, bin, env: bin === BARE_BIN ? BARE_PROGRAM_ENV : {} })
  let browser
  try {
    browser = await chromium.connectOverCDP(await waitForCdp(port, child, 60000), { noDefaults: true })
    const page = await waitForPage(browser.contexts()[0], (u) => u.startsWith('bare://') || isMainPage(u), 60000)
    await page.waitForFunction(() => document.readyState === 'complete', null, { polling: 100, timeout: 60000 })
    return await work({ browser, page, child })
  } finally {
    await browser?.close().catch(() => {})
    await stopChild(child, 'the program')
  }
}

// Signs the account in and lets the program fetch and cache the list, then ends it normally,
// which writes its storage to disk: the next start is a signed-in start from the cached list.
async function signIn(home, service, account, count) {
  await withProgram(VELNOR_BIN, home, async ({ page }) => {
    await writeStorage(page, sessionStorageFor(service, account))
    await page.reload()
    await homeComplete(page, count)
    await page.waitForFunction(([key, n]) => JSON.parse(localStorage.getItem(key) ?? '[]').length >= n, [StorageKeys.cachedNotes, count], {
      polling: 250,
      timeout: 60000,
    })
  })
}

async function measure(service, scenario) {
  const home = makeHome('velnor-bench-')
  try {
    if (scenario.notes) await signIn(home, service, accountWithNotes(service, scenario.notes), scenario.notes)
    const bin = scenario.bare ? BARE_BIN : VELNOR_BIN
    return await withProgram(bin, home, async ({ browser, page, child }) => {
      if (!scenario.bare) {
        const prepared = await preparedQuickNote(browser.contexts()[0])
        if (scenario.quickNote) await useQuickNoteOnce(browser.contexts()[0], prepared)
      }
      if (scenario.notes) await homeComplete(page, scenario.notes)
      else if (!scenario.bare) await page.waitForFunction(() => document.querySelector('.login-page'), null, { polling: 100, timeout: 60000 })
      // The debugging connection costs memory of its own: measure without it.
      await browser.close().catch(() => {})
      await new Promise((r) => setTimeout(r, settleMs))
      return treeMemory(child.pid)
    })
  } finally {
    home.remove()
  }
}

const SCENARIOS = [
  { name: 'bare window', bare: true },
  { name: 'Velnor on the sign-in page' },
  { name: 'Velnor on the sign-in page, quick note used and closed', quickNote: true },
  { name: 'Velnor signed in, 40 notes, home page', notes: 40 },
  { name: 'Velnor signed in, 1,000 notes, home page', notes: 1000 },
]

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

const service = await startFakeNotesService()
const results = SCENARIOS.map(() => [])
try {
  for (let i = 0; i < runs; i++) {
    for (const [n, scenario] of SCENARIOS.entries()) results[n].push(await measure(service, scenario))
  }
} finally {
  await service.close()
}

const f = (x) => x.toFixed(1)
const rendererCount = Math.max(...results.flat().map((r) => r.renderers.length))
const medians = results.map((rs) => ({
  total: median(rs.map((r) => r.total)),
  browser: median(rs.map((r) => r.browser)),
  renderers: Array.from({ length: rendererCount }, (_, k) => median(rs.map((r) => r.renderers[k] ?? 0))).filter((x) => x > 0),
  others: median(rs.map((r) => r.others)),
  private: median(rs.map((r) => r.private)),
  processes: median(rs.map((r) => r.processes)),
  runs: rs.map((r) => f(r.total)).join(', '),
}))
const bare = medians[0].total
console.log(`idle memory, medians of ${runs} runs, MiB (PSS unless said; settled ${settleMs} ms; load average ${readFileSync('/proc/loadavg', 'utf8').split(' ')[0]})`)
console.log('| | total | browser | renderers | others | private | processes | ratio | runs (total) |')
console.log('|---|---|---|---|---|---|---|---|---|')
for (const [n, scenario] of SCENARIOS.entries()) {
  const m = medians[n]
  console.log(
    `| ${scenario.name} | ${f(m.total)} | ${f(m.browser)} | ${m.renderers.map(f).join(' + ')} | ${f(m.others)} | ${f(m.private)} | ${m.processes} | ${(m.total / bare).toFixed(2)}x | ${m.runs} |`,
  )
}
