import { test } from 'node:test'
import assert from 'node:assert/strict'
import { chmodSync, copyFileSync, mkdtempSync, readFileSync, readlinkSync, renameSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { VELNOR_BIN, successorVersion, instancesOf, invoke, launch, makeHome, waitFor } from './support/harness.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'
import { untilExited } from './support/exits.mjs'

test('after an install replaced the program file, a restart runs the new file as the one instance', async () => {
  const folder = mkdtempSync(path.join(tmpdir(), 'velnor-install-'))
  const bin = path.join(folder, 'velnor')
  copyFileSync(VELNOR_BIN, bin)
  chmodSync(bin, 0o755)
  const home = makeHome()
  const app = await launch({ home, bin })
  let successor = []
  try {
    assert.deepEqual(await invoke(app.main, 'plugin:updater|install'), { rejected: 'Command install not found' })
    // A page's channel crosses the real bridge as a channel argument.
    const withChannel = (onEvent) =>
      app.main.evaluate(
        (plain) =>
          window.nativeBridge
            .invoke('plugin:updater|download_and_install', {
              onEvent: plain ?? window.nativeBridge.createChannel(() => {}),
              rid: 1,
            })
            .then((value) => ({ value }), (rejected) => ({ rejected })),
        onEvent,
      )
    assert.deepEqual(await withChannel(null), {
      rejected: 'No update with resource id 1 was found; check for updates again.',
    })
    assert.deepEqual(await withChannel('a text'), {
      rejected: 'invalid args `onEvent` for command `download_and_install`: expected a channel',
    })

    // As the install does it: a new file beside the old one, renamed over it. An ELF file
    // still runs with bytes appended, so the marker tells which file runs.
    const marker = `velnor-update-marker-${process.pid}-${Date.now()}`
    const staged = path.join(folder, '.velnor.update-test')
    writeFileSync(staged, Buffer.concat([readFileSync(VELNOR_BIN), Buffer.from(marker)]))
    chmodSync(staged, 0o755)
    renameSync(staged, bin)

    assert.deepEqual(await invoke(app.main, 'plugin:process|restart'), { value: null })
    assert.equal((await untilExited(app.child, 'the program to end for its restart')).code, 0)
    await app.browser.close().catch(() => {})
    await waitFor(() => instancesOf(home).length === 1, 'the successor to start', 20000)
    successor = instancesOf(home)
    assert.notEqual(successor[0], app.child.pid)
    assert.equal(readlinkSync(`/proc/${successor[0]}/exe`), bin)
    assert.ok(readFileSync(`/proc/${successor[0]}/exe`).subarray(-marker.length).equals(Buffer.from(marker)))

    // The successor is a working program, not only a process.
    assert.deepEqual(await successorVersion(app.port), { value: PROGRAM_VERSION })
    assert.deepEqual(instancesOf(home), successor)
  } finally {
    for (const pid of successor) process.kill(pid, 'SIGTERM')
    await waitFor(() => instancesOf(home).length === 0, 'the successor to end').catch(() => {})
    await app.close()
    home.remove()
    rmSync(folder, { recursive: true, force: true })
  }
})
