// Where the single-instance lock and socket live: only in a folder that no other user can have
// made or can change, so that another user can neither keep the program from starting nor take
// over its starts.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { chownSync, chmodSync, existsSync, mkdirSync, realpathSync, statSync, symlinkSync, writeFileSync } from 'node:fs'
import { createServer } from 'node:net'
import { hostname } from 'node:os'
import path from 'node:path'
import { launch, makeHome, invoke, runToEnd } from './support/harness.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

const uid = process.getuid()
const NOBODY = 65534
const LOCK = 'com.velnor.desktop.lock'
const SOCKET = 'com.velnor.desktop.sock'

const fallbackOf = (home) => path.join(home.XDG_CACHE_HOME, 'velnor-runtime')

// A folder of another user's in the test's home.
function othersFolder(home, name, mode) {
  const folder = path.join(home.HOME, name)
  mkdirSync(folder)
  chmodSync(folder, mode)
  chownSync(folder, NOBODY, NOBODY)
  return folder
}

async function assertRunsFromItsOwnFolder(app) {
  assert.deepEqual(await invoke(app.main, 'plugin:app|version'), { value: PROGRAM_VERSION })
  const folder = statSync(fallbackOf(app.home))
  assert.ok(folder.isDirectory())
  assert.equal(folder.mode & 0o7777, 0o700)
  assert.equal(folder.uid, uid)
  assert.ok(existsSync(path.join(fallbackOf(app.home), LOCK)), 'the lock is in the fallback')
}

// One start on a refused XDG_RUNTIME_DIR, the one a shared machine offers an attacker; the
// other refusals (a missing folder, one of ours open to others, another user's private one) are
// rows of the unit table RuntimeFolderChoice (tests/cpp/unit/runtime_folder_test.cpp), with the
// same words.
test('XDG_RUNTIME_DIR naming a shared folder of mode 1777 that another user made is not used: the program says why and starts from its own folder', async () => {
  const home = makeHome()
  const runtime = othersFolder(home, 'shared', 0o1777)
  const app = await launch({ home, env: { XDG_RUNTIME_DIR: runtime } })
  try {
    await assertRunsFromItsOwnFolder(app)
    const said = `Velnor: not using XDG_RUNTIME_DIR ${runtime}: it belongs to another user (uid 65534); using ${fallbackOf(home)} instead\n`
    assert.ok(app.child.output.includes(said), app.child.output)
    assert.ok(!existsSync(path.join(runtime, LOCK)), 'nothing is put into the refused folder')
  } finally {
    await app.close()
    home.remove()
  }
})

// What another user can plant in a folder that both can write: a lock that names a running
// process and a socket that answers as a running instance would, taking the arguments.
async function plantInstance(folder) {
  writeFileSync(path.join(folder, LOCK), `${process.pid}\n${realpathSync(process.execPath)}\n${hostname()}\n`)
  chownSync(path.join(folder, LOCK), NOBODY, NOBODY)
  const heard = []
  const server = createServer((socket) => {
    let got = Buffer.alloc(0)
    socket.on('data', (data) => {
      got = Buffer.concat([got, data])
      if (got.length < 4 || got.length < 4 + got.readUInt32BE(0)) return
      heard.push(got.subarray(4).toString())
      const ok = Buffer.from('ok')
      const length = Buffer.alloc(4)
      length.writeUInt32BE(ok.length)
      socket.end(Buffer.concat([length, ok]))
    })
  })
  const socketPath = path.join(folder, SOCKET)
  await new Promise((resolve) => server.listen(socketPath, resolve))
  chownSync(socketPath, NOBODY, NOBODY)
  return { heard, close: () => new Promise((resolve) => server.close(resolve)) }
}

test("an instance that another user planted in a shared runtime folder takes no start", async () => {
  const home = makeHome()
  const shared = othersFolder(home, 'shared', 0o1777)
  const planted = await plantInstance(shared)
  const app = await launch({ home, env: { XDG_RUNTIME_DIR: shared } })
  try {
    await assertRunsFromItsOwnFolder(app)
    // A second start of ours finds our instance, not theirs.
    const second = await runToEnd(home, ['--autostart'], { XDG_RUNTIME_DIR: shared })
    assert.equal(second.code, 0, second.output)
    assert.equal(app.child.exitCode, null)
    assert.deepEqual(planted.heard, [], 'no start told the planted instance anything')
  } finally {
    await app.close()
    await planted.close()
    home.remove()
  }
})

// Without XDG_RUNTIME_DIR the program once used "velnor-<uid>" in the temporary folder, a name
// that anyone can take first.
const plants = [
  { name: 'a folder of another user', plant: (at) => (mkdirSync(at, { mode: 0o700 }), chownSync(at, NOBODY, NOBODY)) },
  { name: 'a file', plant: (at) => writeFileSync(at, '') },
  { name: 'a link to a folder of another user', plant: (at, home) => symlinkSync(othersFolder(home, 'theirs', 0o777), at) },
]

for (const { name, plant } of plants) {
  test(`without XDG_RUNTIME_DIR, ${name} planted as velnor-<uid> in the temporary folder changes nothing`, async () => {
    const home = makeHome()
    const tmp = path.join(home.HOME, 'tmp')
    mkdirSync(tmp, { mode: 0o1777 })
    const planted = path.join(tmp, `velnor-${uid}`)
    plant(planted, home)
    const app = await launch({ home, env: { XDG_RUNTIME_DIR: '', TMPDIR: tmp } })
    try {
      await assertRunsFromItsOwnFolder(app)
      assert.doesNotMatch(app.child.output, /Velnor: not using/, 'an unset variable is nothing to report')
      assert.equal((await runToEnd(home, [], { XDG_RUNTIME_DIR: '', TMPDIR: tmp })).code, 0)
    } finally {
      await app.close()
      home.remove()
    }
  })
}

test('a link in the place of its own folder ends start-up at once with the reason', async () => {
  const home = makeHome()
  try {
    const elsewhere = path.join(home.HOME, 'elsewhere')
    mkdirSync(elsewhere, { mode: 0o700 })
    symlinkSync(elsewhere, fallbackOf(home))
    const started = Date.now()
    const { code, output } = await runToEnd(home, [], { XDG_RUNTIME_DIR: '' })
    const ms = Date.now() - started
    assert.equal(code, 1)
    assert.match(output, new RegExp(`Velnor cannot start: runtime folder ${fallbackOf(home)} is a link\n`))
    assert.ok(ms < 5000, `took ${ms} ms`)
  } finally {
    home.remove()
  }
})
