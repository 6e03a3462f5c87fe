import { test } from 'node:test'
import assert from 'node:assert/strict'
import { readFileSync, existsSync } from 'node:fs'
import path from 'node:path'
import { launch, makeHome, invoke, runToEnd, VELNOR_BIN, pagesButQuickNote, waitFor } from './support/harness.mjs'
import { watchStartupMessages } from './support/x11.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'
import { untilExited } from './support/exits.mjs'


test('a second start hands over to the running instance, ends the launch feedback begun for it and exits 0', async () => {
  const home = makeHome()
  const app = await launch({ home })
  // What a launcher hands a start from the desktop entry, which asks for launch feedback.
  const startupId = `velnor-second-${process.pid}_TIME${Date.now() % 2 ** 31}`
  const feedback = await watchStartupMessages()
  try {
    const second = await runToEnd(home, ['--autostart'], { DESKTOP_STARTUP_ID: startupId })
    assert.equal(second.code, 0, second.output)
    assert.equal(app.child.exitCode, null)
    assert.equal(pagesButQuickNote(app.context).length, 1, 'no second window')
    await waitFor(() => feedback.messages().includes(`remove: ID=${startupId}`), 'the second start to end its launch feedback')
  } finally {
    feedback.stop()
    await app.close()
    home.remove()
  }
})

test('after the running instance is killed, a new start runs normally', async () => {
  const home = makeHome()
  try {
    const first = await launch({ home })
    first.child.kill('SIGKILL')
    await untilExited(first.child, 'the killed instance to end')
    await first.browser.close().catch(() => {})

    const next = await launch({ home })
    try {
      assert.deepEqual(await invoke(next.main, 'plugin:app|version'), { value: PROGRAM_VERSION })
    } finally {
      await next.close()
    }
  } finally {
    home.remove()
  }
})

test('autostart entry is written with --autostart and removed again', async () => {
  const home = makeHome()
  const app = await launch({ home })
  try {
    const entry = path.join(home.XDG_CONFIG_HOME, 'autostart', 'com.velnor.desktop.desktop')
    assert.deepEqual(await invoke(app.main, 'plugin:autostart|is_enabled'), { value: false })
    assert.deepEqual(await invoke(app.main, 'plugin:autostart|enable'), { value: null })
    assert.deepEqual(await invoke(app.main, 'plugin:autostart|is_enabled'), { value: true })
    const exec = readFileSync(entry, 'utf8').split('\n').find((l) => l.startsWith('Exec='))
    assert.equal(exec, `Exec=${path.resolve(VELNOR_BIN)} --autostart`)
    assert.deepEqual(await invoke(app.main, 'plugin:autostart|disable'), { value: null })
    assert.equal(existsSync(entry), false)
    assert.deepEqual(await invoke(app.main, 'plugin:autostart|is_enabled'), { value: false })
  } finally {
    await app.close()
    home.remove()
  }
})

