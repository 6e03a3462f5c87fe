// `cmake --install` of the build, and the desktop entry it writes read back as a launcher
// reads it.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { readFileSync } from 'node:fs'
import path from 'node:path'

export const BUILD_DIR = process.env.VELNOR_BUILD_DIR || path.resolve('build')
export const ENTRY = 'share/applications/com.velnor.desktop.desktop'

/** Installs the build under `prefix`; `env` may stage it (DESTDIR). */
export function install(prefix, env = {}) {
  execFileSync('cmake', ['--install', BUILD_DIR, '--prefix', prefix], { env: { ...process.env, ...env }, stdio: 'pipe' })
}

/** The keys of each group of the entry file under `root`, by the group's name. */
export function entryGroups(root) {
  const lines = readFileSync(path.join(root, ENTRY), 'utf8').split('\n').filter((line) => line !== '')
  assert.equal(lines[0], '[Desktop Entry]')
  const groups = {}
  let keys
  for (const line of lines) {
    const group = /^\[(.*)\]$/.exec(line)
    if (group) groups[group[1]] = keys = {}
    else keys[line.slice(0, line.indexOf('='))] = line.slice(line.indexOf('=') + 1)
  }
  return groups
}

/** The keys of the entry's main group. */
export const entryKeys = (root) => entryGroups(root)['Desktop Entry']

/** The program an Exec value of one argument runs: the string value's escapes undone, then the argument's quoting. */
export function execProgram(value) {
  const text = value.replace(/\\(.)/g, (_, c) => ({ s: ' ', n: '\n', t: '\t', r: '\r' })[c] ?? c)
  const quoted = /^"(.*)"$/.exec(text)
  if (!quoted) assert.doesNotMatch(text, /[ \t\n"'\\><~|&;$*?#()`]/, 'a reserved character outside quotes')
  const argument = quoted ? quoted[1].replace(/\\(["`$\\])/g, '$1') : text
  return argument.replace(/%%/g, '%')
}
