// The program as `cmake --install` leaves it under a user's ~/.local, started the way its desktop
// entry says: it shows the front end it carries, its main window's WM_CLASS is the class the
// entry names for launchers to match, and it ends the launch feedback that the entry asks for.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { invoke, launch, makeHome, waitFor } from './support/harness.mjs'
import { mainWindowOf } from './support/windows.mjs'
import { watchStartupMessages } from './support/x11.mjs'
import { entryKeys, execProgram, install } from '../install/installedEntry.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

test('the installed program named by its desktop entry starts with its window class matching the entry and ends the launch feedback', async () => {
  const home = makeHome()
  const prefix = path.join(home.HOME, '.local')
  install(prefix)
  const keys = entryKeys(prefix)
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
  } finally {
    feedback.stop()
    await app.close()
    home.remove()
  }
})
