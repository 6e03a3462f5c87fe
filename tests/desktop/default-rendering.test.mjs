// The program as a desktop starts it on a machine whose OpenGL is software (this X server's is
// Mesa's llvmpipe): nothing in its environment says how to draw. It finds out itself and draws
// without OpenGL, so the main thread keeps up with the pages.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { seededAccount } from '../support/seededAccount.mjs'
import { launch, NOTHING_ABOUT_RENDERING, waitFor } from './support/harness.mjs'
import { noteText, preparedQuickNote } from './support/quickNote.mjs'
import { focusedWindowName } from './support/windows.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

// The engine says at its start which scene graph it was given.
const ENGINE_LOG = { QT_LOGGING_RULES: 'qt.webenginecontext.debug=true' }

test('with nothing about rendering set, the notes are listed within 3 s of "Sign In" and no offline banner shows', async () => {
  const { account } = seededAccount(service)
  const app = await launch({ env: { ...NOTHING_ABOUT_RENDERING, ...ENGINE_LOG } })
  try {
    const { main } = app
    // Qt Quick's own OpenGL back end is the "supported" one; the program chose software.
    assert.match(app.child.output, /Using Supported QSG Backend: no/)
    await main.waitForFunction(() => location.pathname === '/login', null, { timeout: 20000 })
    await main.getByLabel('Server URL').fill(service.url)
    await main.getByLabel('Email').fill(account.email)
    await main.getByLabel('Password', { exact: true }).fill(account.password)
    const signIn = main.getByRole('button', { name: 'Sign In' })
    await signIn.waitFor()
    const clicked = Date.now()
    await signIn.click()
    await main.locator('.note-row', { hasText: 'Plan' }).first().waitFor({ timeout: 3000 })
    const listedAfterMs = Date.now() - clicked
    console.log(`notes listed ${listedAfterMs} ms after "Sign In"`)
    assert.ok(listedAfterMs < 3000, `${listedAfterMs} ms`)
    // The list and the tags answered in time: nothing fell back to the cache.
    await new Promise((r) => setTimeout(r, 1000))
    assert.equal(await main.locator('.offline-banner').count(), 0)
    assert.equal(await main.getByText('You are offline — viewing cached data').count(), 0)
  } finally {
    await app.close()
  }
})

// Ctrl+Space, then the keys after it in one burst, as fast as the X server takes them. The
// burst starts 50 ms after the shortcut: the keyboard is held from the moment the program reads
// the press, which takes it a fraction of a millisecond on a quiet machine and tens of them
// while every core is busy, where a key typed before that would go to the window that had the
// focus; no hand types the first key that fast.
const pressAndType = (word) =>
  execFileSync('xdotool', ['key', '--delay', '0', 'ctrl+space', 'sleep', '0.05', 'key', '--delay', '0', ...word.split('').map((c) => (c === ' ' ? 'space' : c))])

test('keys typed at once after Ctrl+Space all reach the quick note, at the first press after a start and after it', async () => {
  const app = await launch({ env: NOTHING_ABOUT_RENDERING })
  try {
    // The main window has the focus: without a wait for the quick note, the keys would go there.
    await waitFor(() => focusedWindowName() === 'Velnor', 'the main window to have the focus')
    for (const [round, words] of [['first press after the start', 'quick thought'], ['next press', 'another one']]) {
      const page = await preparedQuickNote(app)
      const fieldsInMain = () => app.main.evaluate(() => [...document.querySelectorAll('input, textarea')].map((field) => field.value))
      const before = await fieldsInMain()
      pressAndType(words)
      await page
        .waitForFunction((w) => document.getElementById('noteContent').value === w, words, { timeout: 5000 })
        .catch(async () => assert.fail(`${round}: the quick note holds ${JSON.stringify(await noteText(page))}`))
      assert.deepEqual(await fieldsInMain(), before, `${round}: nothing went to the main window`)
      execFileSync('xdotool', ['key', 'Escape'])
      await waitFor(() => page.isClosed(), `${round}: the quick note to close`)
      execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$', 'windowfocus', '--sync'])
    }
  } finally {
    await app.close()
  }
})
