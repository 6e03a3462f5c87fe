// Files saved through the real save dialog (no scripted answers) under the name it proposes:
// a note titled with double quotes, exported as Markdown and as HTML, and an attachment whose
// name holds them, each saved by Return in the dialog, are named after the title or the
// attachment with "-" for each '"'.
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { launch, makeHome, openNoteSignedIn, waitFor, waitForFileText } from './support/harness.mjs'
import { mainWindowOf, pressKeys, waitForNothingOver, waitForWindowOver } from './support/windows.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../e2e/support/session.mjs'
import { exportDocument } from '../../frontend/pages/note/noteExport.js'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test('a title and an attachment name with double quotes are saved as the dialog proposes them', async () => {
  const account = addAccount(service)
  const title = 'Say "hi" now'
  const note = service.data.makeNote(account.user.id, { title, content: '<p>Hello there</p>' })
  const bytes = Buffer.from('the attachment, byte for byte\n')
  service.data.addAttachment(note.id, { filename: 'Say "hi" now.txt', mimeType: 'text/plain', bytes })
  const session = service.data.issueSession(account.user, { deviceName: 'Desktop', deviceType: 'desktop' })
  const home = makeHome()
  // The dialog offers a bare name in the Documents folder.
  const documents = path.join(home.HOME, 'Documents')
  mkdirSync(documents)
  const app = await launch({ home })
  try {
    const { main } = app
    const pid = app.child.pid
    const mainWindow = mainWindowOf(pid).id
    // Takes the save dialog as it comes up and accepts what it proposes.
    async function returnInSaveDialog() {
      const dialog = await waitForWindowOver(pid, mainWindow)
      assert.ok(dialog.states.includes('_NET_WM_STATE_MODAL'), JSON.stringify(dialog))
      pressKeys(dialog.id, 'Return')
      await waitForNothingOver(pid, mainWindow)
    }

    await openNoteSignedIn(main, service.url, session, note.id)
    await main.waitForSelector('.velnor-editor', { timeout: 15000 })

    await main.click('[title="Export"]')
    await main.click('text=Markdown (.md)')
    await returnInSaveDialog()
    const markdownPath = path.join(documents, 'Say -hi- now.md')
    assert.equal(await waitForFileText(markdownPath, (text) => text.length > 0), 'Hello there')
    await main.waitForSelector(`.export-toast >> text=Saved to ${markdownPath}`)

    await main.click('[title="Export"]')
    await main.click('text=HTML (.html)')
    await returnInSaveDialog()
    const htmlPath = path.join(documents, 'Say -hi- now.html')
    assert.equal(await waitForFileText(htmlPath, (text) => text.endsWith('</html>')), exportDocument(title, '<p>Hello there</p>'))

    await main.getByTitle('Toggle attachments panel').click()
    const row = main.locator('.attachment-row', { hasText: 'Say "hi" now.txt' })
    await row.hover()
    // The download starts once the file's bytes are in, which can fall inside the click's wait
    // for navigations it started: that wait would then last until the dialog below is closed.
    await row.getByTitle('Download').click({ noWaitAfter: true })
    await returnInSaveDialog()
    const downloadPath = path.join(documents, 'Say -hi- now.txt')
    await waitFor(() => readdirSync(documents).includes('Say -hi- now.txt') && readFileSync(downloadPath).equals(bytes), 'the whole download')

    assert.deepEqual(readdirSync(documents).sort(), ['Say -hi- now.html', 'Say -hi- now.md', 'Say -hi- now.txt'])
  } finally {
    await app.close()
    home.remove()
  }
})
