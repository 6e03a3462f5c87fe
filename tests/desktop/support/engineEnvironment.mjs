// The environment that the web engine's processes start with, which is what the program hands the
// engine: the program's own /proc environ shows only what it was started with, and the engine
// writes its process titles over its own. The engine's helper is started through a stand-in that
// notes its environment and then becomes the real helper.
import { execFileSync } from 'node:child_process'
import { chmodSync, mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { environmentFrom } from './harness.mjs'

const ENGINE_HELPER = path.join(
  execFileSync('qtpaths6', ['--query', 'QT_INSTALL_LIBEXECS'], { encoding: 'utf8' }).trim(),
  'QtWebEngineProcess',
)

/**
 * A recorder in `home`: `env` goes into the program's environment; `started()` gives the
 * environment of each engine process started since, as a Map, in no particular order.
 */
export function recordEngineEnvironments(home) {
  const folder = path.join(home.HOME, 'engine-environments')
  mkdirSync(folder, { recursive: true })
  const standIn = path.join(home.HOME, 'QtWebEngineProcess')
  // Each noted whole under another name first, so that a reading never meets half of one.
  const note = `env -0 > '${folder}'/$$.part && mv '${folder}'/$$.part '${folder}'/$$`
  writeFileSync(standIn, `#!/bin/sh\n${note}\nexec '${ENGINE_HELPER}' "$@"\n`)
  chmodSync(standIn, 0o755)
  return {
    env: { QTWEBENGINEPROCESS_PATH: standIn },
    started: () =>
      readdirSync(folder)
        .filter((name) => !name.endsWith('.part'))
        .map((name) => environmentFrom(readFileSync(path.join(folder, name), 'utf8'))),
  }
}
