// `cmake --install` of the build into temporary prefixes: the program, the desktop entry that
// lists it in the application menu (accepted by desktop-file-validate, naming the installed
// program) and its icon in every size drawn.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { spawnSync } from 'node:child_process'
import { mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { BUILD_DIR, ENTRY, entryGroups, execProgram, install } from './installedEntry.mjs'

const ICON_SIZES = [32, 48, 128, 256]
// The spelling dictionaries the build converted, under the data folder where the installed program
// hands them to the engine.
const DICTIONARIES = readdirSync(path.join(BUILD_DIR, 'src/qtwebengine_dictionaries')).map((name) => `share/velnor/qtwebengine_dictionaries/${name}`)
const INSTALLED = [
  'bin/velnor',
  ENTRY,
  ...ICON_SIZES.map((s) => `share/icons/hicolor/${s}x${s}/apps/com.velnor.desktop.png`),
  ...DICTIONARIES,
]

function filesUnder(root, relative = '') {
  return readdirSync(path.join(root, relative), { withFileTypes: true }).flatMap((entry) => {
    const name = path.posix.join(relative, entry.name)
    return entry.isDirectory() ? filesUnder(root, name) : [name]
  })
}

function pngSize(file) {
  const bytes = readFileSync(file)
  assert.deepEqual(bytes.subarray(0, 8), Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), `${file} is a PNG`)
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)]
}

const PREFIXES = [
  { name: 'a plain prefix', folder: 'local' },
  { name: 'a prefix with blanks, quotes, a dollar and a percent sign', folder: `my apps/100% "quoted" it's $HOME` },
]

for (const { name, folder } of PREFIXES) {
  test(`installs the program, its desktop entry and its icons under ${name}`, () => {
    const root = mkdtempSync(path.join(tmpdir(), 'velnor-install-'))
    try {
      const prefix = path.join(root, folder)
      install(prefix)
      assert.deepEqual(filesUnder(prefix).sort(), [...INSTALLED].sort())
      assert.ok(DICTIONARIES.some((name) => name.endsWith('/en-US.bdic')), 'the English dictionary is built')
      for (const name of DICTIONARIES)
        assert.equal(statSync(path.join(prefix, name)).size, statSync(path.join(BUILD_DIR, 'src/qtwebengine_dictionaries', path.basename(name))).size)

      const program = path.join(prefix, 'bin/velnor')
      assert.ok(statSync(program).mode & 0o111, 'the program is executable')
      assert.equal(statSync(program).size, statSync(path.join(BUILD_DIR, 'src/velnor')).size)

      const groups = entryGroups(prefix)
      const keys = groups['Desktop Entry']
      assert.equal(keys.Type, 'Application')
      assert.equal(keys.Name, 'Velnor')
      assert.equal(execProgram(keys.Exec), program)
      assert.equal(keys.Icon, 'com.velnor.desktop')
      assert.ok(keys.Categories.split(';').includes('Office'), keys.Categories)
      // The class part of WM_CLASS that Qt gives the program's windows: its application name.
      assert.equal(keys.StartupWMClass, 'Velnor')
      // A launcher shows launch feedback until the program's window is up; the program ends it.
      assert.equal(keys.StartupNotify, 'true')
      // The launcher's "New Note" for the entry, where desktops give no global shortcut.
      assert.equal(keys.Actions, 'new-note;')
      assert.deepEqual(Object.keys(groups), ['Desktop Entry', 'Desktop Action new-note'])
      assert.equal(groups['Desktop Action new-note'].Name, 'New Note')
      assert.equal(groups['Desktop Action new-note'].Exec, `${keys.Exec} --quick-note`)
      const validated = spawnSync('desktop-file-validate', [path.join(prefix, ENTRY)], { encoding: 'utf8' })
      assert.equal(validated.error, undefined, 'desktop-file-validate runs (package desktop-file-utils)')
      assert.deepEqual([validated.status, validated.stdout + validated.stderr], [0, ''])

      for (const size of ICON_SIZES)
        assert.deepEqual(pngSize(path.join(prefix, `share/icons/hicolor/${size}x${size}/apps/com.velnor.desktop.png`)), [size, size])
    } finally {
      rmSync(root, { recursive: true, force: true })
    }
  })
}

test('a staged install (DESTDIR) names the program at its final place', () => {
  const stage = mkdtempSync(path.join(tmpdir(), 'velnor-stage-'))
  try {
    install('/opt/velnor', { DESTDIR: stage })
    assert.deepEqual(filesUnder(path.join(stage, 'opt/velnor')).sort(), [...INSTALLED].sort())
    const groups = entryGroups(path.join(stage, 'opt/velnor'))
    assert.equal(execProgram(groups['Desktop Entry'].Exec), '/opt/velnor/bin/velnor')
    assert.equal(groups['Desktop Action new-note'].Exec, '/opt/velnor/bin/velnor --quick-note')
  } finally {
    rmSync(stage, { recursive: true, force: true })
  }
})
