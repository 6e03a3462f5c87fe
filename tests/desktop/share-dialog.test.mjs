// The sharing dialog inside the real program: the copy button puts the public link on the X
// clipboard (read back with xclip), the QR code is drawn by the program's engine, and the page
// may write the clipboard but not read it.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFile } from 'node:child_process'
import { launch, waitFor } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

/** The X clipboard's text, or '' while it holds none. */
function xClipboard() {
  return new Promise((resolve) => {
    execFile('xclip', ['-o', '-selection', 'clipboard'], { timeout: 5000 }, (error, stdout) => resolve(error ? '' : stdout))
  })
}

test('the copy button puts the public link on the X clipboard', async () => {
  const account = addAccount(service)
  const note = service.data.addShared(account.user.id, { title: 'Café plan', content: '<p>x</p>', shareToken: 'desk-token' })
  const app = await launch()
  try {
    const { main } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.waitForSelector('.note-page button[title="Share"].active', { timeout: 15000 })
    await main.click('.note-page button[title="Share"]')
    const link = `${service.url}/public/desk-token`
    await main.waitForSelector('.share-dialog .share-link-field')
    assert.equal(await main.inputValue('.share-dialog .share-link-field'), link)

    // The code is drawn: dark modules on the 160 px canvas.
    await main.waitForFunction(() => {
      const canvas = document.querySelector('.share-dialog canvas.share-qr')
      if (!canvas || canvas.width !== 160) return false
      const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
      let dark = 0
      for (let i = 0; i < pixels.length; i += 4) if (pixels[i] < 128 && pixels[i + 3] > 0) dark += 1
      return dark > 1000
    })

    assert.notEqual(await xClipboard(), link)
    await main.click('.share-dialog .share-copy-button')
    await main.waitForSelector('.share-copy-toast >> text=Copied to clipboard')
    assert.equal(await main.getAttribute('.share-dialog .share-copy-button', 'title'), 'Copied!')
    await waitFor(async () => (await xClipboard()) === link, 'the link on the X clipboard')

    // Writing is allowed; reading stays refused.
    const read = await main.evaluate(() => navigator.clipboard.readText().then((text) => ({ text }), (error) => ({ refused: error.name })))
    assert.deepEqual(read, { refused: 'NotAllowedError' })
  } finally {
    await app.close()
  }
})
