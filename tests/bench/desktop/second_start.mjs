// Second-start benchmark: the time until a second start has handed over to the running
// instance and exited 0. Run under a display:
//   xvfb-run -a node tests/bench/desktop/second_start.mjs [runs]
import { spawn } from 'node:child_process'
import { launch, makeHome, programEnv, VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { untilExited } from '../../desktop/support/exits.mjs'

const runs = Number(process.argv[2] || 15)
const home = makeHome('velnor-bench-')
const app = await launch({ home })
const times = []
try {
  for (let i = 0; i < runs; i++) {
    const t0 = performance.now()
    const { code } = await untilExited(spawn(VELNOR_BIN, [], { env: programEnv(home), stdio: 'ignore' }), 'the second start to end')
    if (code !== 0) throw new Error(`second start exited ${code}`)
    times.push(performance.now() - t0)
  }
} finally {
  await app.close()
  home.remove()
}
times.sort((a, b) => a - b)
console.log(`second start median ${times[Math.floor(times.length / 2)].toFixed(1)} ms  min ${times[0].toFixed(1)} ms  max ${times.at(-1).toFixed(1)} ms (${runs} runs)`)
