// Both exports of a note in the real program: the host's save dialog, answered through the
// dialog seam, and the file system service write exactly the document's UTF-8 bytes.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launch, makeHome, waitForFileText } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { exportDocument } from '../../frontend/pages/note/noteExport.js'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const CONTENT =
  '<h2>Menü</h2><p>Crème brûlée — 3 × 2 € ✓</p>' +
  '<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><label><input type="checkbox" checked="checked"><span></span></label><div><p>naïve 日本語</p></div></li></ul>'

test('both exports of "Café plan" hold exactly the expected UTF-8 bytes', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Café plan', content: CONTENT })
  const home = makeHome()
  // Outside the private home, so only the pick in the dialog admits each path.
  const outside = mkdtempSync(path.join(tmpdir(), 'velnor-export-'))
  const markdownPath = path.join(outside, 'Café plan.md')
  const htmlPath = path.join(outside, 'Café plan.html')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: markdownPath }, { dialog: 'save', path: htmlPath }]))
  const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
  try {
    const { main } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.waitForSelector('.velnor-editor', { timeout: 15000 })

    await main.click('[title="Export"]')
    await main.click('text=Markdown (.md)')
    await waitForFileText(markdownPath, (text) => text.length > 0)
    assert.deepEqual(readFileSync(markdownPath), Buffer.from('## Menü\n\nCrème brûlée — 3 × 2 € ✓\n\n- [x] naïve 日本語', 'utf8'))
    await main.waitForSelector(`.export-toast >> text=Saved to ${markdownPath}`)

    await main.click('[title="Export"]')
    await main.click('text=HTML (.html)')
    await waitForFileText(htmlPath, (text) => text.endsWith('</html>'))
    assert.deepEqual(readFileSync(htmlPath), Buffer.from(exportDocument('Café plan', CONTENT), 'utf8'))
    assert.ok(readFileSync(htmlPath, 'utf8').includes('<title>Café plan</title>'))
  } finally {
    await app.close()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})
