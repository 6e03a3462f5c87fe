// Idle-CPU benchmark: what the program costs while it sits signed in on the home page with
// nobody touching it and no debugging connection: over a window of `seconds`, the CPU time and
// the wake-ups (context switches) of the program and every engine process below it, against
// the fake notes service on loopback. Given several programs (for example two builds to
// compare), the runs alternate between them; medians are printed per program. Run under a
// display:
//   xvfb-run -a node tests/bench/desktop/idle_cpu.mjs [runs] [seconds] [program ...]
import { VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { startSignedIn } from './signedInProgram.mjs'
import { alternate, median, spent, treeCounters } from './treeCost.mjs'

const runs = Number(process.argv[2] || 5)
const seconds = Number(process.argv[3] || 60)
const programs = process.argv.length > 4 ? process.argv.slice(4) : [VELNOR_BIN]
const SETTLE_MS = 5000

async function measure(service, bin) {
  const program = await startSignedIn(service, bin)
  try {
    await program.detach()
    await new Promise((r) => setTimeout(r, SETTLE_MS))
    const before = treeCounters(program.child.pid)
    await new Promise((r) => setTimeout(r, seconds * 1000))
    return spent(before, treeCounters(program.child.pid))
  } finally {
    await program.stop()
  }
}

const service = await startFakeNotesService()
let results
try {
  results = await alternate(programs, runs, (bin) => measure(service, bin))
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
