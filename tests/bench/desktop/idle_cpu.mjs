// Idle-CPU benchmark: what the program costs while it sits signed in on the home page with
// nobody touching it. Over a window of `seconds`, the CPU time (utime + stime from
// /proc/<pid>/stat) and the wake-ups (voluntary + involuntary context switches from
// /proc/<pid>/status) summed over the program and every engine process below it, against
// the fake notes service on loopback. Given several programs (for example two builds to
// compare), the runs alternate between them so that a busy moment of the machine falls on
// both alike; medians are printed per program. Run under a display:
//   xvfb-run -a node tests/bench/desktop/idle_cpu.mjs [runs] [seconds] [program ...]
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import { chromium } from 'playwright-core'
import { freePort, isMainPage, makeHome, processTree, startProgram, waitForCdp, waitForPage, VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { signInMain } from '../../desktop/support/settings.mjs'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { addAccount } from '../../e2e/support/session.mjs'

const runs = Number(process.argv[2] || 5)
const seconds = Number(process.argv[3] || 60)
const programs = process.argv.length > 4 ? process.argv.slice(4) : [VELNOR_BIN]
const SETTLE_MS = 5000
const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString())

// CPU ticks and context switches of each process of the tree, by PID.
function treeCounters(pid) {
  const counters = new Map()
  for (const p of processTree(pid)) {
    try {
      const fields = readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')
      const status = readFileSync(`/proc/${p}/status`, 'utf8')
      const switches = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1])
      counters.set(p, {
        ticks: Number(fields[11]) + Number(fields[12]),
        switches: switches('voluntary_ctxt_switches') + switches('nonvoluntary_ctxt_switches'),
      })
    } catch {
      // gone meanwhile
    }
  }
  return counters
}

// What the tree spent between two readings; a process that started in between counts whole.
function spent(before, after) {
  let ticks = 0
  let switches = 0
  for (const [pid, now] of after) {
    const then = before.get(pid) ?? { ticks: 0, switches: 0 }
    ticks += now.ticks - then.ticks
    switches += now.switches - then.switches
  }
  return { cpuMs: (ticks * 1000) / TICKS_PER_SECOND, switches, processes: after.size }
}

async function measure(service, bin) {
  const account = addAccount(service)
  service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  const home = makeHome('velnor-bench-')
  const port = await freePort()
  const child = startProgram({ home, port, bin })
  let browser
  try {
    browser = await chromium.connectOverCDP(await waitForCdp(port, child), { noDefaults: true })
    const main = await waitForPage(browser.contexts()[0], isMainPage)
    await main.waitForFunction(() => document.readyState === 'complete')
    const since = service.log.length
    await signInMain(main, service, account)
    await service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since, timeoutMs: 30000 })
    await main.locator('.recent-grid').waitFor({ timeout: 30000 })
    // The debugging connection wakes the program up itself: measure without it.
    await browser.close().catch(() => {})
    browser = null
    await new Promise((r) => setTimeout(r, SETTLE_MS))
    const before = treeCounters(child.pid)
    await new Promise((r) => setTimeout(r, seconds * 1000))
    return spent(before, treeCounters(child.pid))
  } finally {
    await browser?.close().catch(() => {})
    child.kill('SIGTERM')
    await child.exited
    home.remove()
  }
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
const service = await startFakeNotesService()
const results = new Map(programs.map((bin) => [bin, []]))
try {
  for (let run = 0; run < runs; run += 1) {
    // Each round starts with the next program, so neither always follows the other.
    for (let i = 0; i < programs.length; i += 1) {
      const bin = programs[(run + i) % programs.length]
      results.get(bin).push(await measure(service, bin))
    }
  }
} finally {
  await service.close()
}
console.log(`idle ${seconds} s, signed in on the home page, ${runs} runs per program, medians (each run's figure in brackets)`)
for (const [bin, figures] of results) {
  const cpu = figures.map((f) => (f.cpuMs / seconds / 10))
  const wakeups = figures.map((f) => f.switches / seconds)
  console.log(bin)
  console.log(`  CPU ${median(cpu).toFixed(2)} % of one core (${cpu.map((x) => x.toFixed(2)).join(', ')})`)
  console.log(`  context switches ${median(wakeups).toFixed(1)} /s (${wakeups.map((x) => x.toFixed(1)).join(', ')})`)
  console.log(`  processes ${figures.map((f) => f.processes).join(', ')}`)
}
