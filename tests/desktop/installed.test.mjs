// The program as `cmake --install` leaves it under a user's ~/.local, started the way its desktop
// entry says: it shows the front end it carries, and its main window's WM_CLASS is the class the
// entry names for launchers to match.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { invoke, launch, makeHome } from './support/harness.mjs'
import { mainWindowOf } from './support/windows.mjs'
import { entryKeys, execProgram, install } from '../install/installedEntry.mjs'

test('the installed program named by its desktop entry starts with its window class matching the entry', async () => {
  const home = makeHome()
  const prefix = path.join(home.HOME, '.local')
  install(prefix)
  const keys = entryKeys(prefix)
  const program = execProgram(keys.Exec)
  assert.equal(program, path.join(prefix, 'bin/velnor'))
  const app = await launch({ home, bin: program })
  try {
    await app.main.waitForFunction(() => document.getElementById('app')?.__vue_app__ && document.querySelector('#app > *'), null, {
      timeout: 20000,
    })
    assert.deepEqual(await invoke(app.main, 'plugin:app|version'), { value: '0.1.9' })
    const { wmClass } = mainWindowOf(app.child.pid)
    assert.deepEqual(wmClass, ['velnor', keys.StartupWMClass])
  } finally {
    await app.close()
    home.remove()
  }
})
