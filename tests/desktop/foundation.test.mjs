import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { launch, makeHome, invoke, pagesButQuickNote, processTree, startEnvironment } from './support/harness.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'
import { untilExited } from './support/exits.mjs'

function x11Window(title) {
  const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`]).toString().trim().split('\n')
  return ids[0]
}

test('main window serves the embedded start page at the app origin', async () => {
  const app = await launch()
  try {
    const facts = await app.main.evaluate(async () => ({
      origin: location.origin,
      served: await new Promise((resolve) => {
        const xhr = new XMLHttpRequest()
        xhr.open('GET', '/index.html')
        xhr.onload = () => resolve(xhr.responseText)
        xhr.send()
      }),
      secure: isSecureContext,
      moduleRan: performance.getEntriesByName('velnor:main-started', 'mark').length === 1,
      size: [innerWidth, innerHeight],
    }))
    assert.equal(facts.origin, 'velnor://app')
    // The built page, with the content-security policy the embedding put first in its head.
    const policy = /<meta http-equiv="Content-Security-Policy" content="[^"]*">/
    assert.match(facts.served, policy)
    assert.equal(
      facts.served.replace(policy, ''),
      readFileSync(path.join(process.env.VELNOR_DIST_DIR || 'build/frontend-dist', 'index.html'), 'utf8'),
    )
    assert.equal(facts.secure, true)
    assert.equal(facts.moduleRan, true)
    assert.deepEqual(facts.size, [1200, 800])

    const hints = execFileSync('xprop', ['-id', x11Window('Velnor'), 'WM_NORMAL_HINTS']).toString()
    assert.match(hints, /minimum size: 800 by 600/)

    // A route that names no file is answered with the start page, so deep links reload.
    await app.main.goto('velnor://app/notes/42')
    assert.equal(await app.main.evaluate(() => performance.getEntriesByName('velnor:main-started', 'mark').length), 1)
  } finally {
    await app.close()
  }
})

// Writes a key in one run of the program, ends it with SIGTERM and reads the key in the next
// run. `beforeWrite(first, home)` may give `done`, a wait that the end waits on.
async function storageKeptOverRestart(beforeWrite = async () => ({})) {
  const home = makeHome()
  try {
    const first = await launch({ home })
    try {
      const { done } = await beforeWrite(first, home)
      await first.main.evaluate(() => localStorage.setItem('persist-check', 'kept'))
      await first.close()
      await done?.()
    } finally {
      await first.close()
    }
    assert.equal(first.child.exitCode, 0, first.child.output)

    const second = await launch({ home })
    try {
      return await second.main.evaluate(() => localStorage.getItem('persist-check'))
    } finally {
      await second.close()
    }
  } finally {
    home.remove()
  }
}

test('local storage written in one run is there in the next', async () => {
  assert.equal(await storageKeptOverRestart(), 'kept')
})

test('local storage written just before the end is there in the next run, though the disk is slow then', async (t) => {
  // Every write to the storage's log waits 400 ms, as on a slow disk: the end of the program
  // must wait for the engine's last write instead of cutting it off.
  const slowDisk = async (first, home) => {
    const log = path.join(home.XDG_DATA_HOME, 'com.velnor.desktop/webview/Local Storage/leveldb/000003.log')
    const tracer = spawn('strace', ['-f', '-p', String(first.child.pid), '-P', log, '-e', 'trace=write',
      '-e', 'inject=write:delay_enter=400000', '-o', '/dev/null'])
    let said = ''
    await new Promise((resolve, reject) => {
      tracer.stderr.on('data', (d) => {
        said += d
        if (/attached/.test(said)) resolve()
      })
      tracer.once('error', reject)
      tracer.once('exit', () => reject(Object.assign(new Error(`strace did not attach: ${said}`), { said })))
    })
    return { done: () => untilExited(tracer, 'strace to end with the program it slowed') }
  }
  try {
    assert.equal(await storageKeptOverRestart(slowDisk), 'kept')
  } catch (error) {
    // A machine that forbids tracing another process cannot slow the disk this way.
    if (/Operation not permitted/.test(error.said ?? '')) t.skip(`no tracing here: ${error.said.trim()}`)
    else throw error
  }
})

test("every engine process starts with the program's allocator settings, a value the user set kept", async () => {
  const home = makeHome()
  const app = await launch({ home, env: { MALLOC_TRIM_THRESHOLD_: '262144' } })
  try {
    const engine = processTree(app.child.pid).filter((p) => p.kind !== 'browser')
    assert.ok(engine.some((p) => p.kind === 'renderer'), JSON.stringify(engine))
    for (const { pid, kind } of engine) {
      const environment = startEnvironment(pid)
      assert.deepEqual(
        [environment.get('MALLOC_ARENA_MAX'), environment.get('MALLOC_TRIM_THRESHOLD_')],
        ['2', '262144'],
        `${kind} ${pid}`,
      )
    }
  } finally {
    await app.close()
    home.remove()
  }
})

test('bridge answers, refuses and routes events', async () => {
  const app = await launch()
  try {
    const { main } = app
    assert.deepEqual(await invoke(main, 'plugin:app|version'), { value: PROGRAM_VERSION })
    assert.deepEqual(await invoke(main, 'plugin:fs|remove', { path: '/tmp/x' }), {
      rejected: 'Command plugin:fs|remove not allowed by ACL',
    })
    assert.deepEqual(await invoke(main, 'plugin:dialog|confirm', { message: 'x' }), {
      rejected: 'Command plugin:dialog|confirm not allowed by ACL',
    })
    assert.deepEqual(await invoke(main, 'no_such_command'), {
      rejected: 'Command no_such_command not found',
    })
    assert.deepEqual(await invoke(main, 'plugin:window|destroy', { label: 'quick-note' }), {
      rejected: 'a page may only destroy its own window, not "quick-note"',
    })

    const received = await main.evaluate(async () => {
      const seen = []
      const offA = await window.nativeBridge.listen('probe', (e) => seen.push(['a', e.payload]))
      await window.nativeBridge.listen('probe', (e) => seen.push(['b', e.payload]))
      await window.nativeBridge.emit('probe', { n: 1 })
      await new Promise((r) => setTimeout(r, 200))
      await offA()
      await window.nativeBridge.emit('probe', null)
      await new Promise((r) => setTimeout(r, 200))
      return seen
    })
    assert.deepEqual(received, [
      ['a', { n: 1 }],
      ['b', { n: 1 }],
      ['b', null],
    ])
  } finally {
    await app.close()
  }
})

test('an event emitted in one window reaches the listeners of both', async () => {
  const app = await launch()
  try {
    const listen = (page) =>
      page.evaluate(() => {
        window.seen = []
        return window.nativeBridge.listen('tray-sync', (e) => window.seen.push(e.payload)).then(() => true)
      })
    assert.deepEqual(await invoke(app.main, 'open_quick_note'), { value: null })
    const quick = await app.waitForPage((url) => url.endsWith('/quick-note.html'))
    await quick.waitForFunction(() => window.nativeBridge !== undefined)
    await listen(app.main)
    await listen(quick)
    assert.deepEqual(await invoke(quick, 'plugin:event|emit', { event: 'tray-sync', payload: {} }), { value: null })
    await app.main.waitForFunction(() => window.seen.length === 1)
    await quick.waitForFunction(() => window.seen.length === 1)
    assert.deepEqual(await app.main.evaluate(() => window.seen), [{}])
    assert.deepEqual(await quick.evaluate(() => window.seen), [{}])
    assert.equal(await quick.evaluate(() => location.origin), 'velnor://app')
  } finally {
    await app.close()
  }
})

test('window.open of an outside address goes to the system opener, not a new window', async () => {
  const home = makeHome()
  const log = path.join(home.HOME, 'opened.txt')
  const app = await launch({ home, env: { VELNOR_TEST_OPENER_LOG: log } })
  try {
    await app.main.evaluate(() => {
      window.open('https://example.org/from-window-open')
      window.open('file:///etc/passwd')
    })
    const deadline = Date.now() + 10000
    while (!existsSync(log) && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50))
    await new Promise((r) => setTimeout(r, 300))
    assert.equal(readFileSync(log, 'utf8'), 'https://example.org/from-window-open\n')
    assert.equal(pagesButQuickNote(app.context).length, 1)
  } finally {
    await app.close()
    home.remove()
  }
})
