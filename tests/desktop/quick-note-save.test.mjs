// The headline road: the global shortcut opens the quick-note window, the typed note lands
// in the Inbox of the notes service, and the main window hears "tray-sync".
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { launch } from './support/harness.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test('shortcut, type, Ctrl+Enter: the note is in the Inbox and main syncs', async () => {
  const account = addAccount(service)
  const app = await launch()
  try {
    await signInMain(app.main, service, account)
    await app.main.waitForFunction(() => window.nativeBridge !== undefined)
    await app.main.evaluate(() => {
      window.traySyncs = []
      return window.nativeBridge.listen('tray-sync', (e) => window.traySyncs.push(e.payload)).then(() => true)
    })

    execFileSync('xdotool', ['key', 'ctrl+space'])
    const quick = await app.waitForPage((url) => url.endsWith('/quick-note.html'))
    await quick.waitForFunction(() => document.activeElement?.id === 'noteContent')
    execFileSync('xdotool', ['type', '--delay', '5', 'Milk & <eggs>'])
    execFileSync('xdotool', ['key', 'Return'])
    execFileSync('xdotool', ['type', '--delay', '5', 'second line'])
    execFileSync('xdotool', ['key', 'ctrl+Return'])

    await app.main.waitForFunction(() => window.traySyncs.length === 1, null, { timeout: 15000 })
    assert.deepEqual(await app.main.evaluate(() => window.traySyncs), [{}])

    const inbox = service.data.inboxOf(account.user.id)
    const notes = service.data.childrenOf(account.user.id, inbox.id)
    assert.equal(notes.length, 1)
    assert.match(notes[0].title, /^Quick Note \d\d\/\d\d\/\d{4} \d\d:\d\d$/)
    assert.equal(notes[0].content, '<p>Milk &amp; &lt;eggs&gt;</p><p>second line</p>')

    // The main window's layout hears "tray-sync" too and fetches the note list again.
    const saved = service.requests().findIndex((r) => r.method === 'PUT' && r.path === `/api/notes/${notes[0].id}`)
    const deadline0 = Date.now() + 10000
    const listedAfter = () => service.requests().slice(saved + 1).some((r) => r.method === 'GET' && r.path === '/api/notes')
    while (!listedAfter() && Date.now() < deadline0) await new Promise((r) => setTimeout(r, 100))
    assert.ok(listedAfter(), 'main synced after the quick note')

    // The window closes itself, with its page, after its notice.
    const deadline = Date.now() + 5000
    while (!quick.isClosed() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100))
    assert.equal(quick.isClosed(), true)
  } finally {
    await app.close()
  }
})
