// The quick-note shortcut through real X11 key grabs.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { launch, invoke, processTree, stopThreadFor, waitFor } from './support/harness.mjs'
import { preparedQuickNote } from './support/quickNote.mjs'
import { focusedWindowName } from './support/windows.mjs'
import { CONTROL_MASK, MOD1_MASK, focusedKeyWindow, grabKey } from './support/x11.mjs'

async function until(condition, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    if (await condition()) return
    await new Promise((r) => setTimeout(r, 100))
  }
  throw new Error(`timed out waiting for ${what}`)
}

function quickNotePages(app) {
  return app.context.pages().filter((p) => p.url().endsWith('/quick-note.html'))
}

const renderersOf = (app) => processTree(app.child.pid).filter((p) => p.kind === 'renderer')

test('the shortcut opens one quick-note window and a taken combination keeps the old one', async () => {
  const app = await launch()
  let grabber
  try {
    const { main } = app
    assert.deepEqual(await invoke(main, 'set_quick_note_shortcut', { shortcut: 'Ctrl+Space' }), {
      value: null,
    })

    // Another X client holds Ctrl+Alt+K: the change fails and Ctrl+Space stays current.
    grabber = await grabKey('k', CONTROL_MASK | MOD1_MASK)
    assert.deepEqual(await invoke(main, 'set_quick_note_shortcut', { shortcut: 'Ctrl+Alt+K' }), {
      rejected: 'Failed to register shortcut: HotKey already registered: Ctrl+Alt+K',
    })
    assert.deepEqual(await invoke(main, 'get_quick_note_shortcut'), { value: 'Ctrl+Space' })

    // The old shortcut still works: it shows the window on the embedded page.
    execFileSync('xdotool', ['key', 'ctrl+space'])
    const quickNote = await app.waitForPage((url) => url === 'velnor://app/quick-note.html')
    await until(() => focusedWindowName() === 'Quick Note', 'the quick-note window to take the focus')
    await quickNote.evaluate(() => (window.__typedBeforeSecondPress = 'kept'))

    // Pressed again with "main" in front, it brings the same page forward.
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$', 'windowfocus', '--sync'])
    assert.equal(focusedWindowName(), 'Velnor')
    execFileSync('xdotool', ['key', 'ctrl+space'])
    await until(() => focusedWindowName() === 'Quick Note', 'the quick-note window to come forward')
    assert.equal(quickNotePages(app).length, 1)
    assert.equal(await quickNote.evaluate(() => window.__typedBeforeSecondPress), 'kept')
    assert.equal(
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quick Note$'])
        .toString().trim().split('\n').length,
      1,
    )
  } finally {
    await grabber?.release()
    await app.close()
  }
})

test('the first quick-note window waits prepared from the start, and each closed one is followed by the next', async () => {
  const app = await launch()
  try {
    // Made ready once the main page has loaded: hidden and its page loaded.
    const first = await preparedQuickNote(app, 10000)
    assert.throws(() => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quick Note$']), 'not on screen')
    assert.deepEqual(await invoke(first, 'plugin:window|is_visible'), { value: false })
    // Both pages are of the program's own origin: one renderer process serves them.
    assert.equal(renderersOf(app).length, 1)

    // The default shortcut shows that page.
    execFileSync('xdotool', ['key', 'ctrl+space'])
    await until(() => focusedWindowName() === 'Quick Note', 'the quick-note window to take the focus')
    await first.waitForFunction(() => document.activeElement?.id === 'noteContent')
    assert.equal(quickNotePages(app).length, 1)
    execFileSync('xdotool', ['type', 'half a thought'])
    await first.waitForFunction(() => document.getElementById('noteContent').value === 'half a thought')
    execFileSync('xdotool', ['key', 'Escape'])
    await until(() => first.isClosed(), 'the first page to close with its window')

    // The next window waits hidden, its page loaded, and is not yet one of the windows.
    const next = await preparedQuickNote(app, 10000)
    assert.throws(() => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Quick Note$']), 'not on screen')
    assert.deepEqual(await invoke(next, 'plugin:window|is_visible'), { value: false })

    execFileSync('xdotool', ['key', 'ctrl+space'])
    await until(() => focusedWindowName() === 'Quick Note', 'the prepared window to take the focus')
    await next.waitForFunction(() => document.activeElement?.id === 'noteContent' && document.hasFocus())
    assert.equal(await next.evaluate(() => document.getElementById('noteContent').value), '')
    assert.deepEqual(await invoke(next, 'plugin:window|is_visible'), { value: true })
    assert.equal(renderersOf(app).length, 1)
    execFileSync('xdotool', ['type', 'ready'])
    await next.waitForFunction(() => document.getElementById('noteContent').value === 'ready')
    assert.equal(quickNotePages(app).length, 1)
  } finally {
    await app.close()
  }
})

test('while the program\'s UI thread is held up, the keys typed after the shortcut still reach the window that has the focus', async (t) => {
  const app = await launch()
  let other
  try {
    // Setup has registered the shortcut once the first quick note is being made ready.
    await until(() => quickNotePages(app).length === 1, 'the first page to be prepared', 20000)
    other = await focusedKeyWindow()
    let resumed
    try {
      ;({ resumed } = await stopThreadFor(app.child.pid, 3000))
    } catch (error) {
      // A machine that forbids tracing another process cannot hold the thread up this way.
      if (/Operation not permitted/.test(error.said ?? '')) return t.skip(`no tracing here: ${error.said.trim()}`)
      throw error
    }
    let goneOn = false
    void resumed.then(() => (goneOn = true))
    // The grab thread holds the keys after the press; nothing of the program's can show the
    // quick note now, so the server lets them go on to the focused window at the hold's limit,
    // in order, well before the thread goes on.
    execFileSync('xdotool', ['key', '--delay', '0', 'ctrl+space', 'a', 'b', 'c'])
    await waitFor(() => other.keycodes().length === 4, 'Ctrl, then a, b and c, in the focused window', 2500)
    assert.equal(goneOn, false, 'the keys came only once the thread went on')
    await resumed
  } finally {
    other?.stop()
    await app.close()
  }
})

test('fifteen openings and closings of the quick note run the page bridge once in each page', async () => {
  const app = await launch()
  try {
    for (let round = 1; round <= 15; round++) {
      const page = await preparedQuickNote(app)
      execFileSync('xdotool', ['key', 'ctrl+space'])
      await until(() => focusedWindowName() === 'Quick Note', `the window of round ${round} to take the focus`)
      // The last page's bridge answers as the first one did.
      if (round === 15) assert.deepEqual(await invoke(page, 'plugin:window|is_visible'), { value: true })
      execFileSync('xdotool', ['key', 'Escape'])
      await until(() => page.isClosed(), `the window of round ${round} to close`)
    }
    // A second run of the bridge in a document would fail to define it again, or, stopped by
    // its own check, say that it ran again.
    const output = app.child.output.split('\n')
    assert.deepEqual(output.filter((line) => /Uncaught|bridge ran again/.test(line)), [])
  } finally {
    await app.close()
  }
})
