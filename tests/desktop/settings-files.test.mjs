// The settings files in the real program on faulty disks: a change that cannot be written is
// refused on Settings, and the next start agrees with what the page showed; a kill at each step
// of a settings write leaves the old or the new value whole; a settings file that is no small
// plain file gives the default without holding up the start.
import assert from 'node:assert/strict'
import { execFileSync, spawn } from 'node:child_process'
import { lstatSync, mkdirSync, readdirSync, readFileSync, symlinkSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { after, afterEach, before, test } from 'node:test'
import { addAccount } from '../support/accounts.mjs'
import { messageOf } from '../support/settingsCards.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { invoke, launch, makeHome, processTree } from './support/harness.mjs'
import { settingsFolder, showSettings, signInMain, writeSettingsFiles } from './support/settings.mjs'
import { fillDisk, readOnly, smallDisk, unmountAll } from './support/smallDisk.mjs'
import { untilExited } from './support/exits.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())
afterEach(unmountAll)

const switchNamed = (page, name) => page.getByRole('checkbox', { name })
const autostartFolder = (home) => path.join(home.XDG_CONFIG_HOME, 'autostart')
const autostartEntry = (home) => path.join(autostartFolder(home), 'com.velnor.desktop.desktop')
const OLD_ENTRY = '[Desktop Entry]\nType=Application\nName=Velnor\nExec=velnor --autostart\n'
const filesIn = (folder) => readdirSync(folder).sort()

/** What the host holds and what Settings shows, after the page has loaded its values. */
async function shownAndHeld(main) {
  await showSettings(main)
  await main.locator('.shortcut-input').waitFor()
  const held = {
    shortcut: (await invoke(main, 'get_quick_note_shortcut')).value,
    startMinimized: (await invoke(main, 'get_start_minimized')).value,
    autostart: (await invoke(main, 'plugin:autostart|is_enabled')).value,
  }
  await main.waitForFunction((value) => document.querySelector('.shortcut-input')?.value === value, held.shortcut)
  // The startup switches come after host answers of their own.
  await main.waitForFunction((on) => document.querySelector('.switch-row input')?.checked === on, held.autostart)
  return held
}

test('a read-only settings folder: each change is refused on its section\'s line, and the next start agrees with the page', async () => {
  const home = makeHome()
  const account = addAccount(service)
  writeSettingsFiles(home, { 'shortcut.txt': 'Ctrl+Alt+J', 'start_minimized.txt': 'false' })
  mkdirSync(autostartFolder(home), { recursive: true })
  writeFileSync(autostartEntry(home), OLD_ENTRY)
  readOnly(settingsFolder(home))
  readOnly(autostartFolder(home))
  const refused = (file) => `cannot write ${path.join(settingsFolder(home), file)}: Read-only file system`
  try {
    const first = await launch({ home })
    try {
      const { main } = first
      await signInMain(main, service, account)
      assert.deepEqual(await shownAndHeld(main), { shortcut: 'Ctrl+Alt+J', startMinimized: false, autostart: true })

      await main.locator('.shortcut-input').click()
      await main.locator('.shortcut-input.recording').waitFor()
      await main.keyboard.press('Control+Alt+K')
      await messageOf(main, 'Quick Note Shortcut').getByText(`Failed to register shortcut: ${refused('shortcut.txt')}`).waitFor()
      assert.equal(await main.locator('.shortcut-input').inputValue(), 'Ctrl+Alt+J')

      await main.getByRole('button', { name: 'Reset to Default (Ctrl+Space)' }).click()
      await messageOf(main, 'Quick Note Shortcut').getByText(`Failed to reset shortcut: ${refused('shortcut.txt')}`).waitFor()
      assert.equal(await main.locator('.shortcut-input').inputValue(), 'Ctrl+Alt+J')

      await switchNamed(main, 'Start Minimized').click()
      await messageOf(main, 'Startup').getByText(`Failed to update: ${refused('start_minimized.txt')}`).waitFor()
      assert.equal(await switchNamed(main, 'Start Minimized').isChecked(), false)

      await switchNamed(main, 'Run at Startup').click()
      await messageOf(main, 'Startup').getByText(`Failed to update: cannot remove ${autostartEntry(home)}: Read-only file system`).waitFor()
      assert.equal(await switchNamed(main, 'Run at Startup').isChecked(), true)

      assert.deepEqual(
        { shortcut: (await invoke(main, 'get_quick_note_shortcut')).value, startMinimized: (await invoke(main, 'get_start_minimized')).value },
        { shortcut: 'Ctrl+Alt+J', startMinimized: false },
      )
    } finally {
      await first.close()
    }
    const second = await launch({ home })
    try {
      await signInMain(second.main, service, account)
      assert.deepEqual(await shownAndHeld(second.main), { shortcut: 'Ctrl+Alt+J', startMinimized: false, autostart: true })
    } finally {
      await second.close()
    }
    assert.deepEqual(filesIn(settingsFolder(home)), ['shortcut.txt', 'start_minimized.txt'])
    assert.equal(readFileSync(path.join(settingsFolder(home), 'shortcut.txt'), 'utf8'), 'Ctrl+Alt+J')
    assert.equal(readFileSync(autostartEntry(home), 'utf8'), OLD_ENTRY)
  } finally {
    unmountAll()
    home.remove()
  }
})

test('a full settings disk with no settings yet: the changes are refused, no empty file is left, and the next start shows the defaults', async () => {
  const home = makeHome()
  const account = addAccount(service)
  smallDisk(home.XDG_CONFIG_HOME, 64 * 1024)
  mkdirSync(settingsFolder(home))
  mkdirSync(autostartFolder(home))
  fillDisk(home.XDG_CONFIG_HOME)
  const noSpace = (file) => `cannot write ${file}: No space left on device`
  try {
    const first = await launch({ home })
    try {
      const { main } = first
      await signInMain(main, service, account)
      assert.deepEqual(await shownAndHeld(main), { shortcut: 'Ctrl+Space', startMinimized: false, autostart: false })

      await main.locator('.shortcut-input').click()
      await main.locator('.shortcut-input.recording').waitFor()
      await main.keyboard.press('Control+Alt+K')
      await messageOf(main, 'Quick Note Shortcut')
        .getByText(`Failed to register shortcut: ${noSpace(path.join(settingsFolder(home), 'shortcut.txt'))}`)
        .waitFor()
      assert.equal(await main.locator('.shortcut-input').inputValue(), 'Ctrl+Space')

      await switchNamed(main, 'Run at Startup').click()
      await messageOf(main, 'Startup').getByText(`Failed to update: ${noSpace(autostartEntry(home))}`).waitFor()
      assert.equal(await switchNamed(main, 'Run at Startup').isChecked(), false)
      assert.deepEqual(filesIn(settingsFolder(home)), [])
      assert.deepEqual(filesIn(autostartFolder(home)), [])
    } finally {
      await first.close()
    }
    const second = await launch({ home })
    try {
      await signInMain(second.main, service, account)
      assert.deepEqual(await shownAndHeld(second.main), { shortcut: 'Ctrl+Space', startMinimized: false, autostart: false })
    } finally {
      await second.close()
    }
  } finally {
    unmountAll()
    home.remove()
  }
})

// Each step of a settings write on the program's settings thread, as strace finds it: the settings
// folder's own calls by path, the temporary file's by the only calls of their kind there.
// `signal=KILL` ends the program as the call is entered, before it runs. A kill cannot see a
// missing sync (the kernel keeps what a killed process wrote; only a power loss loses it), so the
// sync rows check the syncs by their count: a write without its Nth fsync is never killed there,
// and the wait for the kill fails.
const KILL_POINTS = [
  { step: 'creating the temporary file', strace: ['-P', '{folder}', '-e', 'trace=openat', '-e', 'inject=openat:signal=KILL:when=2'], kept: 'old' },
  { step: 'writing the temporary file', strace: ['-e', 'trace=fchmod', '-e', 'inject=fchmod:signal=KILL'], kept: 'old' },
  { step: 'syncing the temporary file', strace: ['-e', 'trace=fsync', '-e', 'inject=fsync:signal=KILL:when=1'], kept: 'old' },
  { step: 'renaming it over the file', strace: ['-P', '{folder}', '-e', 'trace=renameat', '-e', 'inject=renameat:signal=KILL'], kept: 'old' },
  { step: 'syncing the folder', strace: ['-e', 'trace=fsync', '-e', 'inject=fsync:signal=KILL:when=2'], kept: 'new' },
]

/** The id of the thread of process `pid` named `name`. */
function threadNamed(pid, name) {
  const tasks = readdirSync(`/proc/${pid}/task`)
  const tid = tasks.find((task) => readFileSync(`/proc/${pid}/task/${task}/comm`, 'utf8').trim() === name)
  assert.ok(tid, `no thread ${name} in ${pid}`)
  return tid
}

for (const point of KILL_POINTS) {
  test(`a kill while ${point.step} leaves the ${point.kept} shortcut whole, and the next start uses it`, async () => {
    const home = makeHome()
    const values = { old: 'Ctrl+Alt+J', new: 'Ctrl+Alt+K' }
    writeSettingsFiles(home, { 'shortcut.txt': values.old })
    const file = path.join(settingsFolder(home), 'shortcut.txt')
    try {
      const app = await launch({ home })
      try {
        const args = point.strace.map((arg) => arg.replace('{folder}', settingsFolder(home)))
        // Only the thread that writes the settings: strace without -f stays on the one thread.
        const tracer = spawn('strace', ['-o', '/dev/null', ...args, '-p', String(threadNamed(app.child.pid, 'velnor-settings'))], { stdio: ['ignore', 'ignore', 'pipe'] })
        await waitForLineOf(tracer.stderr, /attached/)
        const engine = processTree(app.child.pid)
        void invoke(app.main, 'set_quick_note_shortcut', { shortcut: values.new }).catch(() => {})
        const ended = await untilExited(app.child, `the program to be killed while ${point.step} (a write without that call is not)`)
        assert.equal(ended.signal, 'SIGKILL')
        await untilExited(tracer, 'strace to end with the program it traced')
        for (const { pid } of engine) {
          try {
            process.kill(pid, 'SIGKILL')
          } catch {
            // ended with the program
          }
        }
      } finally {
        await app.close()
      }
      assert.equal(readFileSync(file, 'utf8'), values[point.kept])

      const next = await launch({ home })
      try {
        assert.equal((await invoke(next.main, 'get_quick_note_shortcut')).value, values[point.kept])
        // The file is whole for the next change too.
        assert.deepEqual(await invoke(next.main, 'set_quick_note_shortcut', { shortcut: 'Ctrl+Alt+L' }), { value: null })
        assert.equal(readFileSync(file, 'utf8'), 'Ctrl+Alt+L')
      } finally {
        await next.close()
      }
    } finally {
      home.remove()
    }
  })
}

function waitForLineOf(stream, pattern) {
  return new Promise((resolve, reject) => {
    let text = ''
    stream.on('data', (chunk) => {
      text += chunk
      if (pattern.test(text)) resolve(text)
    })
    stream.once('end', () => reject(new Error(`no ${pattern} in ${text}`)))
  })
}

// Generous for a loaded two-core machine; a FIFO blocked the start for good, /dev/zero grew the
// program by a gigabyte a second.
const NORMAL_START_MS = 30000

// One start with both files odd: the reader of each is the one the unit table of ReadRule
// (tests/cpp/unit/file_rules_test.cpp) checks on a FIFO without a writer, a link to /dev/zero,
// a 1 MB file and the rest; here the program is seen to read both files through it.
const ODD_FILES = [
  { file: 'shortcut.txt', name: 'a FIFO', make: (at) => execFileSync('mkfifo', [at]) },
  { file: 'start_minimized.txt', name: 'a link to /dev/zero', make: (at) => symlinkSync('/dev/zero', at) },
]

test(`${ODD_FILES.map((odd) => `${odd.name} as "${odd.file}"`).join(' and ')}: the program reaches its sign-in page in normal time with the defaults`, async () => {
  const home = makeHome()
  mkdirSync(settingsFolder(home), { recursive: true })
  const files = ODD_FILES.map((odd) => path.join(settingsFolder(home), odd.file))
  ODD_FILES.forEach((odd, index) => odd.make(files[index]))
  const kinds = () =>
    files.map((at) => {
      const stat = lstatSync(at)
      return { fifo: stat.isFIFO(), link: stat.isSymbolicLink(), size: stat.size }
    })
  const before = kinds()
  const started = Date.now()
  const app = await launch({ home })
  try {
    await app.main.waitForFunction(() => location.pathname === '/login' && document.querySelector('form') !== null, null, { timeout: NORMAL_START_MS })
    const took = Date.now() - started
    console.log(`sign-in page after ${took} ms`)
    assert.ok(took < NORMAL_START_MS, `${took} ms`)
    assert.equal((await invoke(app.main, 'get_quick_note_shortcut')).value, 'Ctrl+Space')
    assert.equal((await invoke(app.main, 'get_start_minimized')).value, false)
    // Reading them wrote nothing back.
    assert.deepEqual(kinds(), before)
  } finally {
    await app.close()
    home.remove()
  }
})
