// Where the single-instance lock lives when the session gives no runtime folder, and a
// start-up that cannot use its runtime folder says why at once.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { spawn } from 'node:child_process'
import { mkdirSync, statSync, symlinkSync } from 'node:fs'
import path from 'node:path'
import { VELNOR_BIN, launch, makeHome, programEnv, invoke } from './support/harness.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

function runWith(home, env) {
  return new Promise((resolve) => {
    const started = Date.now()
    const child = spawn(VELNOR_BIN, [], { env: programEnv(home, env), stdio: ['ignore', 'pipe', 'pipe'] })
    let output = ''
    child.stdout.on('data', (d) => (output += d))
    child.stderr.on('data', (d) => (output += d))
    child.on('exit', (code) => resolve({ code, output, ms: Date.now() - started }))
  })
}

const uid = process.getuid()

test('a runtime folder that cannot be written ends start-up at once with its reason', async () => {
  const home = makeHome()
  try {
    const missing = path.join(home.HOME, 'no-such-runtime')
    const { code, output, ms } = await runWith(home, { XDG_RUNTIME_DIR: missing })
    assert.equal(code, 1)
    assert.match(output, new RegExp(`Velnor cannot start: runtime folder ${missing} \\(XDG_RUNTIME_DIR\\) is not writable`))
    assert.ok(ms < 5000, `took ${ms} ms`)
  } finally {
    home.remove()
  }
})

test('without XDG_RUNTIME_DIR a linked fallback folder is refused', async () => {
  const home = makeHome()
  try {
    const tmp = path.join(home.HOME, 'tmp')
    const elsewhere = path.join(home.HOME, 'elsewhere')
    mkdirSync(tmp)
    mkdirSync(elsewhere, { mode: 0o700 })
    symlinkSync(elsewhere, path.join(tmp, `velnor-${uid}`))
    const { code, output } = await runWith(home, { XDG_RUNTIME_DIR: '', TMPDIR: tmp })
    assert.equal(code, 1)
    assert.match(output, /Velnor cannot start: runtime folder .*velnor-\d+ is a link/)
  } finally {
    home.remove()
  }
})

test('without XDG_RUNTIME_DIR the program runs from a private fallback folder', async () => {
  const home = makeHome()
  const tmp = path.join(home.HOME, 'tmp')
  mkdirSync(tmp)
  const app = await launch({ home, env: { XDG_RUNTIME_DIR: '', TMPDIR: tmp } })
  try {
    assert.deepEqual(await invoke(app.main, 'plugin:app|version'), { value: PROGRAM_VERSION })
    const folder = statSync(path.join(tmp, `velnor-${uid}`))
    assert.ok(folder.isDirectory())
    assert.equal(folder.mode & 0o777, 0o700)
  } finally {
    await app.close()
  }
  home.remove()
})
