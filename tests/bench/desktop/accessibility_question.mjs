// The time that a start spends asking the desktop whether accessibility is on, where a bus with
// at-spi2-core's accessibility bus answers (switch on), where there is no session bus (none named,
// or a named one that is gone), where the session bus has no accessibility bus, and where the
// accessibility bus never answers (its launcher stopped). The first question of a process opens
// its connection to the session bus. Run under a display (the X server is not needed by the
// question, only by the accessibility bus launcher):
//   xvfb-run -a node tests/bench/desktop/accessibility_question.mjs [questions]
import { spawn, execFileSync } from 'node:child_process'
import path from 'node:path'
import { makeHome } from '../../desktop/support/harness.mjs'
import { privateBus } from '../../desktop/support/sessionBus.mjs'
import { untilExited } from '../../desktop/support/exits.mjs'

const questions = Number(process.argv[2] || 20)
const BIN = process.env.VELNOR_QUESTION_BIN || path.resolve('build/tests/bench/desktop/velnor_bench_accessibility_question')

async function ask(env) {
  const started = performance.now()
  const child = spawn(BIN, [String(questions)], { env, stdio: ['ignore', 'pipe', 'inherit'] })
  let out = ''
  child.stdout.on('data', (d) => (out += d))
  const { code } = await untilExited(child, 'the questions to the desktop to end', 120000)
  if (code !== 0) throw new Error(`exited with ${code}`)
  const rows = out.trim().split('\n').map((line) => line.split(' '))
  return { wall: performance.now() - started, first: Number(rows[0][1]), rest: rows.slice(1).map((r) => Number(r[1])), answers: [...new Set(rows.map((r) => r[2]))] }
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b)
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2
}

function report(name, { wall, first, rest, answers }) {
  console.log(`${name}: first ${first.toFixed(2)} ms, then median ${median(rest).toFixed(2)} ms (max ${Math.max(...rest).toFixed(2)}); answer ${answers.join('/')}; process ${wall.toFixed(0)} ms`)
}

const home = makeHome('velnor-bench-')
const { DBUS_SESSION_BUS_ADDRESS, ...withoutBus } = process.env
void DBUS_SESSION_BUS_ADDRESS
try {
  report('no session bus named', await ask(withoutBus))
  report('a named session bus that is gone', await ask({ ...withoutBus, DBUS_SESSION_BUS_ADDRESS: `unix:path=${home.HOME}/no-bus` }))
  const bus = await privateBus(home)
  try {
    const env = { ...withoutBus, HOME: home.HOME, DBUS_SESSION_BUS_ADDRESS: bus.address }
    report('a session bus without an accessibility bus', await ask(env))
    await bus.startAccessibilityBus({ enabled: true })
    report('the accessibility bus, switch on', await ask(env))
    const launcher = Number(execFileSync('dbus-send', [`--bus=${bus.address}`, '--print-reply=literal', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.GetConnectionUnixProcessID', 'string:org.a11y.Bus']).toString().trim().split(/\s+/).pop())
    process.kill(launcher, 'SIGSTOP')
    try {
      report('an accessibility bus that never answers (launcher stopped)', await ask(env))
    } finally {
      process.kill(launcher, 'SIGCONT')
    }
  } finally {
    bus.stop()
  }
} finally {
  home.remove()
}
