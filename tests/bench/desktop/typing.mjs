// Typing benchmark in the real program: the time from a key press to the next frame while typing
// at the end of a 50 KB and a 1 MB note on the note page, signed in against the fake notes
// service, with the page's autosave sending the note and writing it to page storage as it goes;
// and what the program's process tree spends over the typing and the few seconds after it, in
// which the last save and the engine's writes of page storage land. Given several programs (for
// example two builds to compare), the runs alternate between them. Run under a display:
//   xvfb-run -a node tests/bench/desktop/typing.mjs [runs] [program ...]
import { VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { noteOfSize } from '../support/noteContent.mjs'
import { ms, percentile } from '../support/keyFrames.mjs'
import { readyToTypeAtEnd } from './longNote.mjs'
import { startSignedIn } from './signedInProgram.mjs'
import { alternate, median, spent, treeCounters } from './treeCost.mjs'

const runs = Number(process.argv[2] || 3)
const programs = process.argv.length > 3 ? process.argv.slice(3) : [VELNOR_BIN]
const KEYS = 120
const AFTER_TYPING_MS = 4000
const SIZES = [50 * 1024, 1024 * 1024]

async function measure(service, bin, bytes) {
  const content = noteOfSize(bytes)
  const program = await startSignedIn(service, bin, [{ title: 'Long', content }])
  try {
    const { main } = program
    await readyToTypeAtEnd(main, program.made[0])
    const before = treeCounters(program.child.pid)
    const started = Date.now()
    for (let i = 0; i < KEYS; i += 1) {
      await main.keyboard.press(i % 12 === 11 ? 'Space' : 'KeyA')
      await main.waitForTimeout(15)
    }
    await main.waitForTimeout(AFTER_TYPING_MS)
    const cost = spent(before, treeCounters(program.child.pid))
    const latencies = await main.evaluate(() => window.__latencies)
    return { median: percentile(latencies, 0.5), p95: percentile(latencies, 0.95), cpuMs: cost.cpuMs, switches: cost.switches, seconds: (Date.now() - started) / 1000 }
  } finally {
    await program.stop()
  }
}

const service = await startFakeNotesService()
try {
  for (const bytes of SIZES) {
    const results = await alternate(programs, runs, (bin) => measure(service, bin, bytes))
    console.log(`${KEYS} keys typed at the end of a ${bytes / 1024} KB note, ${runs} runs per program, medians (each run's figure in brackets)`)
    for (const [bin, figures] of results) {
      const list = (pick, format) => `${format(median(figures.map(pick)))} (${figures.map((f) => format(pick(f))).join(', ')})`
      console.log(bin)
      console.log(`  key press to next frame: median ${list((f) => f.median, ms)}, 95th percentile ${list((f) => f.p95, ms)}`)
      console.log(`  CPU over the typing and ${AFTER_TYPING_MS / 1000} s after: ${list((f) => (f.cpuMs / f.seconds / 10), (x) => `${x.toFixed(1)} %`)} of one core`)
      console.log(`  context switches: ${list((f) => f.switches / f.seconds, (x) => `${x.toFixed(0)} /s`)}`)
    }
  }
} finally {
  await service.close()
}
