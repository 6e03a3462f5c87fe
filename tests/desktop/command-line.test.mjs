// The program's command line, in one run of the program: --help, --version and an unknown
// option answer without starting it or touching the running one; --quick-note starts it with
// "main" never mapped, or opens the quick note in the running instance and leaves "main" as it
// is; a restart starts the successor without --quick-note.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { instancesOf, invoke, launch, makeHome, runToEnd, successorVersion, waitFor } from './support/harness.mjs'
import { quickNotePage } from './support/quickNote.mjs'
import { focusedWindowName } from './support/windows.mjs'
import { untilExited } from './support/exits.mjs'
import { watchMappedWindows } from './support/x11.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

function shown(name) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`]).toString().trim() !== ''
  } catch {
    return false // xdotool exits 1 when nothing matches
  }
}

// The quick note is up with the caret in its text area.
async function quickNoteFocused(app) {
  await waitFor(() => shown('Quick Note') && quickNotePage(app) !== undefined, 'the quick note to be shown')
  const page = quickNotePage(app)
  await page.waitForFunction(() => document.hasFocus() && document.activeElement?.id === 'noteContent', null, {
    polling: 100,
    timeout: 10000,
  })
  return page
}

const answers = [
  { args: ['--help'], code: 0, output: /^Usage: velnor \[--quick-note\][^]*--webEngineArgs/ },
  { args: ['--version'], code: 0, output: new RegExp(`^Velnor ${PROGRAM_VERSION.replaceAll('.', '\\.')}\\n$`) },
  { args: ['--quick-note', '--no-such-option'], code: 2, output: /^velnor: unknown option --no-such-option; velnor --help lists the options\n$/ },
]

// Each answer, with no instance running and with one: nothing starts, nothing is handed over.
async function answersWithoutStarting(home) {
  for (const { args, code, output } of answers) {
    const run = await runToEnd(home, args)
    assert.equal(run.code, code, `${args.join(' ')}: ${run.output}`)
    assert.match(run.output, output, args.join(' '))
  }
}

test('the command line: --help, --version, an unknown option, --quick-note with and without a running instance, and a restart', async () => {
  const home = makeHome()
  const maps = await watchMappedWindows()
  let app
  let successor = []
  try {
    await answersWithoutStarting(home)
    assert.deepEqual(instancesOf(home), [], 'nothing started')

    // None runs: the program starts for the quick note, "main" made hidden and never mapped.
    app = await launch({ home, args: ['--quick-note'] })
    await quickNoteFocused(app)
    await answersWithoutStarting(home)

    // Running, "main" hidden: the quick note closed and opened again by the command.
    // The window closes with its page, which may end the call before it answers.
    await quickNotePage(app)
      .evaluate(() => document.getElementById('btnCancel').click())
      .catch(() => {})
    await waitFor(() => !shown('Quick Note'), 'the quick note to close')
    const again = await runToEnd(home, ['--quick-note'])
    assert.equal(again.code, 0, again.output)
    await quickNoteFocused(app)
    assert.deepEqual(maps.mapped().filter((name) => name === 'Velnor'), [], '"main" never mapped')

    // A plain second start shows "main"; --quick-note then leaves it shown and focuses the note.
    assert.equal((await runToEnd(home, [])).code, 0)
    await waitFor(() => shown('Velnor'), '"main" to be shown')
    await waitFor(() => focusedWindowName() === 'Velnor', '"main" to take the focus')
    // Qt's own options and what follows --webEngineArgs go on: this start is one like any other.
    const passed = await runToEnd(home, ['-name', 'velnor', '--quick-note', '--webEngineArgs', '--no-such-switch'])
    assert.equal(passed.code, 0, passed.output)
    await quickNoteFocused(app)
    assert.equal(focusedWindowName(), 'Quick Note')
    assert.equal(shown('Velnor'), true, '"main" still shown')
    assert.equal(app.child.exitCode, null)
    assert.deepEqual(instancesOf(home), [app.child.pid])

    // The successor of a --quick-note start is a start by hand: "main" shown, no quick note.
    assert.deepEqual(await invoke(app.main, 'plugin:process|restart'), { value: null })
    assert.equal((await untilExited(app.child, 'the program to end for its restart')).code, 0)
    await app.browser.close().catch(() => {})
    await waitFor(() => instancesOf(home).length === 1, 'the successor to start')
    successor = instancesOf(home)
    const mapsBefore = maps.mapped().length
    assert.deepEqual(await successorVersion(app.port), { value: PROGRAM_VERSION })
    await waitFor(() => maps.mapped().slice(mapsBefore).includes('Velnor'), 'the successor to map "main"')
    assert.equal(shown('Quick Note'), false, 'no quick note after the restart')
  } finally {
    maps.stop()
    for (const pid of successor) process.kill(pid, 'SIGTERM')
    await waitFor(() => instancesOf(home).length === 0, 'the successor to end').catch(() => {})
    await app?.close()
    home.remove()
  }
})
