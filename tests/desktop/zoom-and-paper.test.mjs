// The zoom keys, the PDF export and printing in the real program, with real keys through the X
// server: one start for the keys of both windows, the PDF through the real save dialog's
// scripted answer and the print dialog, and a second start for the level it kept.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { invoke, launch, makeHome, waitFor } from './support/harness.mjs'
import { editor, openNote } from './support/notePage.mjs'
import { quickNotePage } from './support/quickNote.mjs'
import { settingsFolder, showSettings, signInMain } from './support/settings.mjs'
import { mainWindowOf, pressKeys, shownWindowsOf, waitForNothingOver, waitForWindowOver } from './support/windows.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const BODY_LINE = 'The body line of the paper test.'
// Longer than a page, so that the PDF holds more than what the window shows.
const FILLER = Array.from({ length: 60 }, (_, index) => `<p>Filler line ${index + 1}.</p>`).join('')
const CONTENT =
  `<p>${BODY_LINE}</p>` +
  '<p>Inline: <span data-math-inline="" latex="\\alpha+\\beta=\\gamma" class="math-inline">\\alpha+\\beta=\\gamma</span></p>' +
  `${FILLER}<p>The last line.</p>`

// The engine gives the factor as a float.
const zoomOf = (page) => page.evaluate(() => Math.round(window.devicePixelRatio * 100) / 100)
const waitForZoom = (page, factor, what) => waitFor(async () => (await zoomOf(page)) === factor, `${what}: zoom ${factor}`)

function ctrlWheel(windowId, button) {
  execFileSync('xdotool', ['mousemove', '--window', String(windowId), '400', '300', 'keydown', 'ctrl', 'click', button, 'keyup', 'ctrl'])
}

// Each press, from the level before it.
const MAIN_STEPS = [
  { name: 'Ctrl+=', press: (id) => pressKeys(id, 'ctrl+equal'), factor: 1.1 },
  { name: 'Ctrl++ (with Shift)', press: (id) => pressKeys(id, 'ctrl+plus'), factor: 1.25 },
  { name: 'Ctrl and the keypad plus', press: (id) => pressKeys(id, 'ctrl+KP_Add'), factor: 1.5 },
  { name: 'Ctrl+-', press: (id) => pressKeys(id, 'ctrl+minus'), factor: 1.25 },
  { name: 'Ctrl and the keypad minus', press: (id) => pressKeys(id, 'ctrl+KP_Subtract'), factor: 1.1 },
  { name: 'Ctrl+0', press: (id) => pressKeys(id, 'ctrl+0'), factor: 1 },
  { name: 'Ctrl+wheel down', press: (id) => ctrlWheel(id, '5'), factor: 0.9 },
  { name: 'Ctrl+wheel down again', press: (id) => ctrlWheel(id, '5'), factor: 0.8 },
  { name: 'Ctrl+wheel up', press: (id) => ctrlWheel(id, '4'), factor: 0.9 },
  { name: 'Ctrl+- at 90', press: (id) => pressKeys(id, 'ctrl+minus'), factor: 0.8 },
  { name: 'Ctrl+- at 80', press: (id) => pressKeys(id, 'ctrl+minus'), factor: 0.75 },
  { name: 'Ctrl+- at 75', press: (id) => pressKeys(id, 'ctrl+minus'), factor: 0.67 },
  { name: 'Ctrl+- at 67', press: (id) => pressKeys(id, 'ctrl+minus'), factor: 0.5 },
  { name: 'Ctrl+- stays at 50', press: (id) => pressKeys(id, 'ctrl+minus'), factor: 0.5 },
  { name: 'Ctrl+0 again', press: (id) => pressKeys(id, 'ctrl+0'), factor: 1 },
]

test('zoom keys in both windows, the PDF and the print dialog, and the level after a restart', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Paper plan', content: CONTENT })
  service.data.makeNote(account.user.id, { title: 'Sidebar only note', content: '<p>elsewhere</p>' })
  const home = makeHome()
  const outside = mkdtempSync(path.join(tmpdir(), 'velnor-pdf-'))
  const pdfPath = path.join(outside, 'Paper plan.pdf')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: pdfPath }]))
  const env = { VELNOR_TEST_DIALOG_ANSWERS: answers }
  let app = await launch({ home, env })
  try {
    const { main, child } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.waitForSelector('.velnor-editor .katex', { timeout: 15000 })
    const mainId = mainWindowOf(child.pid).id
    await editor(main).locator('p').first().click()

    for (const step of MAIN_STEPS) {
      step.press(mainId)
      await waitForZoom(main, step.factor, step.name)
    }

    // With Alt held the keys are the editor's: Ctrl+Alt+1 makes a heading, Ctrl+Alt+0 a
    // paragraph again, and neither zooms.
    pressKeys(mainId, 'ctrl+equal')
    await waitForZoom(main, 1.1, 'Ctrl+= before the editor keys')
    await editor(main).locator('p').last().click()
    pressKeys(mainId, 'ctrl+alt+equal', 'ctrl+alt+minus', 'ctrl+alt+1')
    await main.waitForSelector('.velnor-editor h1 >> text=The last line.')
    pressKeys(mainId, 'ctrl+alt+0')
    await main.waitForSelector('.velnor-editor p >> text=The last line.')
    // Outside the editor too, where nothing else takes them.
    await main.locator('textarea.note-title').focus()
    pressKeys(mainId, 'ctrl+alt+0', 'ctrl+alt+minus')
    // The host answers calls in order: a zoom asked by those keys would be done by now.
    await invoke(main, 'get_app_version')
    assert.equal(await zoomOf(main), 1.1)

    // Up to 200 %, where it stays; the quick note opens at it, and scrolls to its buttons.
    for (const factor of [1.25, 1.5, 1.75, 2, 2]) {
      pressKeys(mainId, 'ctrl+equal')
      await waitForZoom(main, factor, 'Ctrl+= towards 200 %')
    }
    assert.deepEqual(await invoke(main, 'open_quick_note'), { value: null })
    await waitFor(() => quickNotePage(app) !== undefined && shownWindowsOf(child.pid).length === 2, 'the quick note shown')
    const quick = quickNotePage(app)
    await waitForZoom(quick, 2, 'the quick note at the level')
    const reach = await quick.evaluate(() => {
      // The body is the box that scrolls: the page fills the window, its content stands taller.
      const root = document.body
      const button = document.getElementById('btnSave')
      button.scrollIntoView({ block: 'end', inline: 'end' })
      const box = button.getBoundingClientRect()
      return {
        scrolls: root.scrollHeight > root.clientHeight,
        shown: box.bottom <= window.innerHeight + 0.5 && box.right <= window.innerWidth + 0.5 && box.width > 0,
      }
    })
    assert.deepEqual(reach, { scrolls: true, shown: true })
    // A key in the quick note zooms both windows.
    const quickId = shownWindowsOf(child.pid).find((id) => id !== mainId)
    pressKeys(quickId, 'ctrl+minus')
    await waitForZoom(quick, 1.75, 'Ctrl+- in the quick note')
    await waitForZoom(main, 1.75, 'the main window follows the quick note')
    pressKeys(quickId, 'Escape')
    await waitFor(() => shownWindowsOf(child.pid).length === 1, 'the quick note closed')
    pressKeys(mainId, 'ctrl+0')
    await waitForZoom(main, 1, 'Ctrl+0 in the main window')
    pressKeys(mainId, 'ctrl+equal', 'ctrl+equal')
    await waitForZoom(main, 1.25, 'the level to keep')

    // The PDF through the save dialog: the note as on screen, nothing of the sidebar.
    await main.click('[title="Export"]')
    await main.click('text=PDF (.pdf)')
    await main.waitForSelector(`.export-toast >> text=Saved to ${pdfPath}`, { timeout: 20000 })
    const bytes = readFileSync(pdfPath)
    assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-')
    const text = execFileSync('pdftotext', ['-enc', 'UTF-8', pdfPath, '-'], { encoding: 'utf8' })
    for (const wanted of ['Paper plan', BODY_LINE, 'α', 'β', 'γ', 'Filler line 60.', 'The last line.']) assert.ok(text.includes(wanted), `the PDF holds ${wanted}: ${text}`)
    // Nothing of the window around the note: the sidebar, the bars, the tags.
    for (const unwanted of ['Sidebar only note', 'New Notebook', 'Ask Velnor', 'Velnor', 'Saved', 'Add tag']) assert.ok(!text.includes(unwanted), `the PDF holds no ${unwanted}`)

    // Ctrl+P opens the system's print dialog over the window; Escape closes it.
    await editor(main).locator('p').first().click()
    pressKeys(mainId, 'ctrl+p')
    const dialog = await waitForWindowOver(child.pid, mainId)
    assert.match(dialog.name ?? dialog.netName ?? '', /Print/)
    pressKeys(dialog.id, 'Escape')
    await waitForNothingOver(child.pid, mainId)

    // While the recorder records, Ctrl+= is the shortcut being recorded, not a zoom.
    await showSettings(main)
    const field = main.getByLabel('Shortcut', { exact: true })
    await field.click()
    await main.waitForFunction(() => document.activeElement?.placeholder === 'Press keys...')
    pressKeys(mainId, 'ctrl+equal')
    await waitFor(async () => (await field.inputValue()) === 'Ctrl+=', 'Ctrl+= recorded')
    assert.equal(await zoomOf(main), 1.25)

    await app.close()
    assert.equal(readFileSync(path.join(settingsFolder(home), 'zoom.txt'), 'utf8'), '125')
    app = await launch({ home, env })
    await waitForZoom(app.main, 1.25, 'the level after a restart')
  } finally {
    await app.close()
    home.remove()
    if (existsSync(outside)) rmSync(outside, { recursive: true, force: true })
  }
})
