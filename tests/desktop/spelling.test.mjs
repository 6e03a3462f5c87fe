// Spelling as one types, in the real program: misspelt words marked in the editor and the quick
// note, replaced through a real right-click and the engine's menu; code left unmarked; the
// locale's language; Settings' "off" at once and after a restart; no dictionary said so.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { invoke, launch, makeHome } from './support/harness.mjs'
import { editor, openNote } from './support/notePage.mjs'
import { preparedQuickNote, noteText } from './support/quickNote.mjs'
import { settingsFolder, showSettings, signInMain } from './support/settings.mjs'
import { firstWordInField, isMarked, rightClick, waitForMark, wordInText } from './support/spelling.mjs'
import { mainWindowOf, shownWindowsOf } from './support/windows.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const PROSE = '.note-editor .ProseMirror > p'
const CODE = '.note-editor .ProseMirror pre'
const spellingSwitch = (main) => main.getByRole('checkbox', { name: 'Check Spelling' })

function accountWithNote(content) {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Draft', content })
  return { account, note }
}

test('marked in the note and the quick note, replaced by the first suggestion, code left alone, a word added to the dictionary; off at once and after a restart; the German locale in German', async () => {
  const { account, note } = accountWithNote(
    '<p>Teh quick brwon fox</p><pre class="code-block"><code>let brwon = 1</code></pre><p>Das Haus ist kein Hauss</p>',
  )
  const home = makeHome()
  let app = await launch({ home, env: { LANG: 'en_US.UTF-8', LANGUAGE: undefined, LC_ALL: undefined, LC_MESSAGES: undefined } })
  try {
    const { main } = app
    const pid = app.child.pid
    assert.deepEqual((await invoke(main, 'get_spelling')).value, { enabled: true, languages: ['en-US'], available: ['de-DE', 'en-US'] })
    await signInMain(main, service, account)
    await openNote(main, note)
    const mainWindow = mainWindowOf(pid).id
    await editor(main).click()

    await waitForMark(main, mainWindow, pid, () => wordInText(main, PROSE, 'brwon'), 'brwon')
    assert.equal(await isMarked(main, mainWindow, pid, await wordInText(main, CODE, 'brwon'), 'brwon'), false, 'the code block is not checked')
    assert.equal(await isMarked(main, mainWindow, pid, await wordInText(main, PROSE, 'quick'), 'quick'), false)
    const menu = await rightClick(main, mainWindow, pid, await wordInText(main, PROSE, 'brwon'))
    await menu.choose('Down', 'Return')
    await main.waitForFunction((sel) => document.querySelector(sel).textContent === 'Teh quick brown fox', PROSE)
    assert.equal(await main.locator(CODE).textContent(), 'let brwon = 1')
    // "Add to dictionary" keeps the word in the list the engine reads at its next start.
    await waitForMark(main, mainWindow, pid, () => wordInText(main, PROSE, 'Teh'), 'Teh')
    await (await rightClick(main, mainWindow, pid, await wordInText(main, PROSE, 'Teh'))).choose('d')
    assert.equal(readFileSync(path.join(home.XDG_DATA_HOME, 'com.velnor.desktop/webview/Custom Dictionary.txt'), 'utf8'), 'Teh\n')

    // The quick note, typed on the X server.
    await invoke(main, 'open_quick_note')
    const quick = await preparedQuickNote(app)
    const quickWindow = shownWindowsOf(pid).find((id) => id !== mainWindow)
    await quick.waitForFunction(() => document.hasFocus())
    execFileSync('xdotool', ['type', '--delay', '5', 'brwon fox'])
    await quick.waitForFunction(() => document.getElementById('noteContent').value === 'brwon fox')
    const firstWord = () => firstWordInField(quick, '#noteContent')
    await waitForMark(quick, quickWindow, pid, firstWord, 'brwon')
    const quickMenu = await rightClick(quick, quickWindow, pid, await firstWord())
    await quickMenu.choose('Down', 'Return')
    await quick.waitForFunction(() => document.getElementById('noteContent').value === 'brown fox')
    execFileSync('xdotool', ['key', 'ctrl+a', 'BackSpace'])
    execFileSync('xdotool', ['type', '--delay', '5', 'Teh fox'])
    await quick.waitForFunction(() => document.getElementById('noteContent').value === 'Teh fox')
    await waitForMark(quick, quickWindow, pid, firstWord, 'Teh')

    // Off in Settings: nothing is marked from then on, in either window.
    await showSettings(main)
    await spellingSwitch(main).click()
    await main.getByText('Spelling is not checked').waitFor()
    assert.equal(readFileSync(path.join(settingsFolder(home), 'spelling.txt'), 'utf8'), 'off')
    execFileSync('xdotool', ['key', 'ctrl+a', 'BackSpace'])
    execFileSync('xdotool', ['type', '--delay', '5', 'Hte fox '])
    await quick.waitForFunction(() => document.getElementById('noteContent').value === 'Hte fox ')
    assert.equal(await isMarked(quick, quickWindow, pid, await firstWord(), 'Hte'), false, 'a word typed once spelling is off')
    await invoke(quick, 'plugin:window|hide').catch(() => {})
    await openNote(main, note)
    await editor(main).click()
    assert.equal(await isMarked(main, mainWindow, pid, await wordInText(main, PROSE, 'Teh'), 'Teh'), false, 'the note shown again')
  } finally {
    await app.close()
  }

  // After a restart in a German locale: still off, until Settings turns it on in German.
  app = await launch({ home, env: { LANG: 'de_DE.UTF-8' } })
  try {
    const { main } = app
    const pid = app.child.pid
    assert.deepEqual((await invoke(main, 'get_spelling')).value, { enabled: false, languages: ['de-DE'], available: ['de-DE', 'en-US'] })
    await signInMain(main, service, account)
    await openNote(main, note)
    const mainWindow = mainWindowOf(pid).id
    await editor(main).click()
    assert.equal(await isMarked(main, mainWindow, pid, await wordInText(main, PROSE, 'Teh'), 'Teh'), false)

    await showSettings(main)
    assert.equal(await spellingSwitch(main).isChecked(), false)
    await spellingSwitch(main).click()
    await main.getByText('Spelling is checked as you type').waitFor()
    assert.equal(await main.getByRole('checkbox', { name: 'German (Germany)' }).isChecked(), true)
    assert.equal(await main.getByRole('checkbox', { name: 'English (United States)' }).isChecked(), false)
    assert.equal(readFileSync(path.join(settingsFolder(home), 'spelling.txt'), 'utf8'), 'de-DE')
    await openNote(main, note)
    await editor(main).click()
    const body = '.note-editor .ProseMirror'
    await waitForMark(main, mainWindow, pid, () => wordInText(main, body, 'Hauss'), 'Hauss')
    assert.equal(await isMarked(main, mainWindow, pid, await wordInText(main, body, 'Haus'), 'Haus'), false)
    assert.equal(await isMarked(main, mainWindow, pid, await wordInText(main, body, 'Teh'), 'Teh'), false, 'the word added to the dictionary')
  } finally {
    await app.close()
    home.remove()
  }
})

test('with no dictionary, Settings says that spelling is not checked', async () => {
  const account = addAccount(service)
  const empty = mkdtempSync(path.join(tmpdir(), 'velnor-no-dictionaries-'))
  const app = await launch({ env: { QTWEBENGINE_DICTIONARIES_PATH: empty } })
  try {
    const { main } = app
    assert.deepEqual((await invoke(main, 'get_spelling')).value, { enabled: false, languages: [], available: [] })
    await signInMain(main, service, account)
    await showSettings(main)
    await main.getByText('No spelling dictionary is installed, so spelling is not checked.').waitFor()
    assert.equal(await spellingSwitch(main).count(), 0)
  } finally {
    await app.close()
    app.home.remove()
    rmSync(empty, { recursive: true })
  }
})
