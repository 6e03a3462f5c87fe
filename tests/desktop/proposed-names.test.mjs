// Files saved through the real save dialog (no scripted answers) under the name it proposes:
// a note titled with double quotes, exported as Markdown and as HTML, and an attachment whose
// name holds them, each saved by Return in the dialog, are named after the title or the
// attachment with "-" for each '"'; names too long for the file system are offered cut.
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { launch, makeHome, waitFor, waitForFileText } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { mainWindowOf, pressKeys, waitForNothingOver, waitForWindowOver } from './support/windows.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { exportDocument } from '../../frontend/pages/note/noteExport.js'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

/**
 * The program showing a new note with one text attachment, in a home whose Documents folder the
 * dialog offers a bare name in. `exportAs(item)` and `downloadAttachment()` accept what the save
 * dialog proposes by Return.
 */
async function noteWithAttachment({ title, content, filename, bytes }) {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title, content })
  service.data.addAttachment(note.id, { filename, mimeType: 'text/plain', bytes })
  const home = makeHome()
  const documents = path.join(home.HOME, 'Documents')
  mkdirSync(documents)
  const app = await launch({ home })
  const { main } = app
  const pid = app.child.pid
  const mainWindow = mainWindowOf(pid).id
  async function returnInSaveDialog() {
    const dialog = await waitForWindowOver(pid, mainWindow)
    assert.ok(dialog.states.includes('_NET_WM_STATE_MODAL'), JSON.stringify(dialog))
    pressKeys(dialog.id, 'Return')
    await waitForNothingOver(pid, mainWindow)
  }
  async function exportAs(item) {
    await main.click('[title="Export"]')
    await main.click(`text=${item}`)
    await returnInSaveDialog()
  }
  async function downloadAttachment() {
    await main.getByTitle('Toggle attachments panel').click()
    const row = main.locator('.attachment-row')
    await row.hover()
    // The download's navigation stays pending while the modal dialog is up: the click must not
    // wait for it, or it would wait on the dialog it is meant to open.
    await row.getByTitle('Download').click({ noWaitAfter: true })
    await returnInSaveDialog()
  }
  const close = async () => {
    await app.close()
    home.remove()
  }
  try {
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.waitForSelector('.velnor-editor', { timeout: 15000 })
  } catch (error) {
    await close()
    throw error
  }
  return { main, documents, exportAs, downloadAttachment, close }
}

const downloaded = (documents, name, bytes) =>
  waitFor(() => readdirSync(documents).includes(name) && readFileSync(path.join(documents, name)).equals(bytes), 'the whole download')

test('a title and an attachment name with double quotes are saved as the dialog proposes them', async () => {
  const title = 'Say "hi" now'
  const bytes = Buffer.from('the attachment, byte for byte\n')
  const { main, documents, exportAs, downloadAttachment, close } = await noteWithAttachment({
    title,
    content: '<p>Hello there</p>',
    filename: 'Say "hi" now.txt',
    bytes,
  })
  try {
    await exportAs('Markdown (.md)')
    const markdownPath = path.join(documents, 'Say -hi- now.md')
    assert.equal(await waitForFileText(markdownPath, (text) => text.length > 0), 'Hello there')
    await main.waitForSelector(`.export-toast >> text=Saved to ${markdownPath}`)

    await exportAs('HTML (.html)')
    const htmlPath = path.join(documents, 'Say -hi- now.html')
    assert.equal(await waitForFileText(htmlPath, (text) => text.endsWith('</html>')), exportDocument(title, '<p>Hello there</p>'))

    await downloadAttachment()
    await downloaded(documents, 'Say -hi- now.txt', bytes)

    assert.deepEqual(readdirSync(documents).sort(), ['Say -hi- now.html', 'Say -hi- now.md', 'Say -hi- now.txt'])
  } finally {
    await close()
  }
})

test('a title and an attachment name too long for the file system are saved cut, with their extensions', async () => {
  const bytes = Buffer.from('the long-named attachment\n')
  // 400 bytes of UTF-8 in the title, 304 in the attachment's name: more than a name may hold.
  const { documents, exportAs, downloadAttachment, close } = await noteWithAttachment({
    title: '😀'.repeat(100),
    content: '<p>Long names</p>',
    filename: `${'r'.repeat(300)}.txt`,
    bytes,
  })
  try {
    await exportAs('Markdown (.md)')
    // 63 emoji of 4 bytes and ".md": 255 bytes, the most a name may hold.
    const markdownName = `${'😀'.repeat(63)}.md`
    assert.equal(await waitForFileText(path.join(documents, markdownName), (text) => text.length > 0), 'Long names')

    await downloadAttachment()
    // While it runs, the download is written under its name and ".download": 9 bytes more.
    const downloadName = `${'r'.repeat(242)}.txt`
    await downloaded(documents, downloadName, bytes)

    assert.deepEqual(readdirSync(documents).sort(), [downloadName, markdownName].sort())
  } finally {
    await close()
  }
})
