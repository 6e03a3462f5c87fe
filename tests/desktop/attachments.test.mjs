// The attachments panel inside the real program: "Download" saves the exact bytes where the save
// dialog says, and a PDF opens in the engine's own viewer in the preview frame, starting no
// download.
import { after, before, test } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { onePagePdf } from '../support/sampleFiles.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

/** Evaluates `expression` in each page of the engine's PDF viewer, the viewer's own target. */
async function inPdfViewers(browser, expression) {
  const session = await browser.newBrowserCDPSession()
  try {
    const { targetInfos } = await session.send('Target.getTargets')
    const viewers = targetInfos.filter((target) => target.url.startsWith('chrome-extension://') && target.url.endsWith('/index.html'))
    const values = []
    for (const viewer of viewers) {
      // The old message-passing form: the connection's session speaks for the browser only.
      const { sessionId } = await session.send('Target.attachToTarget', { targetId: viewer.targetId, flatten: false })
      const reply = new Promise((resolve) => {
        const onMessage = (event) => {
          if (event.sessionId !== sessionId) return
          const data = JSON.parse(event.message)
          if (data.id !== 1) return
          session.off('Target.receivedMessageFromTarget', onMessage)
          resolve(data.result?.result?.value)
        }
        session.on('Target.receivedMessageFromTarget', onMessage)
      })
      const message = JSON.stringify({ id: 1, method: 'Runtime.evaluate', params: { expression, returnByValue: true } })
      await session.send('Target.sendMessageToTarget', { sessionId, message })
      values.push(await reply)
      await session.send('Target.detachFromTarget', { sessionId })
    }
    return values
  } finally {
    await session.detach()
  }
}

// The number of pages the viewer's toolbar shows once the document has loaded.
const VIEWER_PAGES = `(() => {
  const viewer = document.querySelector('pdf-viewer')
  const toolbar = viewer && viewer.shadowRoot.querySelector('viewer-toolbar')
  const selector = toolbar && toolbar.shadowRoot.querySelector('viewer-page-selector')
  return selector ? selector.docLength : null
})()`

test('"Download" writes the exact bytes where the save dialog says; a PDF preview starts no download', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Files', content: '<p>Body</p>' })
  const bytes = Buffer.from(Array.from({ length: 3 * 256 }, (_, i) => (i * 7) % 256))
  service.data.addAttachment(note.id, { filename: 'archive.zip', mimeType: 'application/zip', bytes })
  service.data.addAttachment(note.id, { filename: 'paper.pdf', mimeType: 'application/pdf', bytes: onePagePdf('Quarterly') })

  const home = makeHome()
  const outside = mkdtempSync(path.join(tmpdir(), 'velnor-downloads-'))
  const picked = path.join(outside, 'saved archive.zip')
  const trap = path.join(outside, 'not wanted.pdf')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  // A second save answer that only a download of the PDF would take.
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: picked }, { dialog: 'save', path: trap }]))
  const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
  try {
    const { main } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.getByTitle('Toggle attachments panel').click()
    await main.waitForFunction(() => document.querySelectorAll('.attachment-row').length === 2, null, { timeout: 15000 })

    const zipRow = main.locator('.attachment-row', { hasText: 'archive.zip' })
    await zipRow.hover()
    await zipRow.getByTitle('Download').click()
    await waitFor(() => existsSync(picked) && readFileSync(picked).length === bytes.length, 'the whole download')
    assert.deepEqual(readFileSync(picked), bytes)

    await main.locator('.attachment-name', { hasText: 'paper.pdf' }).click()
    const frame = main.locator('body > .attachment-preview-overlay iframe.preview-pdf')
    await frame.waitFor()
    assert.match(await frame.getAttribute('src'), /^blob:velnor:\/\/app\//)
    let pages = []
    await waitFor(async () => {
      pages = await inPdfViewers(app.browser, VIEWER_PAGES)
      return pages.includes(1)
    }, 'the PDF shown in the viewer', 15000)
    assert.deepEqual(pages, [1])
    // Time for a download the preview might have started to reach the save dialog.
    await new Promise((resolve) => setTimeout(resolve, 1500))
    assert.equal(existsSync(trap), false)
    assert.deepEqual(readdirSync(outside), ['saved archive.zip'])
  } finally {
    await app.close()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})
