// The program as `cmake --install` leaves it under a user's ~/.local, started the way its desktop
// entry says: it shows the front end it carries, its main window's WM_CLASS is the class the
// entry names for launchers to match, it ends the launch feedback that the entry asks for, and
// the entry's "New Note" opens the quick note.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { spawnSync } from 'node:child_process'
import { invoke, launch, makeHome, programEnv, waitFor } from './support/harness.mjs'
import { mainWindowOf } from './support/windows.mjs'
import { watchStartupMessages } from './support/x11.mjs'
import { entryGroups, execProgram, install } from '../install/installedEntry.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

test('the installed program named by its desktop entry starts with its window class matching the entry and ends the launch feedback', async () => {
  const home = makeHome()
  const prefix = path.join(home.HOME, '.local')
  install(prefix)
  const groups = entryGroups(prefix)
  const keys = groups['Desktop Entry']
  const program = execProgram(keys.Exec)
  assert.equal(program, path.join(prefix, 'bin/velnor'))
  assert.equal(keys.StartupNotify, 'true')
  // What a launcher hands a program whose entry asks for launch feedback.
  const startupId = `velnor-test-${process.pid}_TIME${Date.now() % 2 ** 31}`
  const feedback = await watchStartupMessages()
  const app = await launch({ home, bin: program, env: { DESKTOP_STARTUP_ID: startupId } })
  try {
    await waitFor(() => feedback.messages().includes(`remove: ID=${startupId}`), 'the program to end the launch feedback')
    await app.main.waitForFunction(() => document.getElementById('app')?.__vue_app__ && document.querySelector('#app > *'), null, {
      timeout: 20000,
    })
    assert.deepEqual(await invoke(app.main, 'plugin:app|version'), { value: PROGRAM_VERSION })
    const { wmClass } = mainWindowOf(app.child.pid)
    assert.deepEqual(wmClass, ['velnor', keys.StartupWMClass])

    // The entry's "New Note", as a launcher runs it: the quick note opens in the running program.
    const action = groups['Desktop Action new-note']
    assert.equal(action.Exec, `${keys.Exec} --quick-note`)
    const newNote = spawnSync(program, ['--quick-note'], { env: programEnv(home), encoding: 'utf8' })
    assert.equal(newNote.status, 0, newNote.stderr)
    const quickNote = await app.waitForPage((url) => url.endsWith('/quick-note.html'))
    await quickNote.waitForFunction(() => document.hasFocus(), null, { polling: 100, timeout: 10000 })
  } finally {
    feedback.stop()
    await app.close()
    home.remove()
  }
})
