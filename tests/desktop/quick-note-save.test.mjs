// The headline road: the global shortcut opens the quick-note window, the typed note lands
// in the Inbox of the notes service, and the main window hears "tray-sync". Before that, what was
// typed and closed with Escape or Cancel waits, selected, in the next window, across a restart.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { launch, makeHome } from './support/harness.mjs'
import { noteText, preparedQuickNote } from './support/quickNote.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

/** The draft the next quick-note window waits with, and whether all of it is selected. */
async function waitingDraft(app) {
  const page = await preparedQuickNote(app)
  const selected = await page.evaluate(() => {
    const field = document.getElementById('noteContent')
    return field.selectionStart === 0 && field.selectionEnd === field.value.length
  })
  return { text: await noteText(page), selected }
}

async function openQuickNote(app) {
  const page = await preparedQuickNote(app)
  execFileSync('xdotool', ['key', 'ctrl+space'])
  await page.waitForFunction(() => document.activeElement?.id === 'noteContent' && document.hasFocus())
  return page
}

async function closedBy(page, close) {
  await close(page)
  const deadline = Date.now() + 5000
  while (!page.isClosed() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 100))
  assert.equal(page.isClosed(), true)
}

test('Escape and Cancel keep the draft across a restart; shortcut, type, Ctrl+Enter: the note is in the Inbox, main syncs and no draft is left', async () => {
  const account = addAccount(service)
  const home = makeHome()
  let app = await launch({ home })
  try {
    await signInMain(app.main, service, account)

    let quick = await openQuickNote(app)
    execFileSync('xdotool', ['type', '--delay', '5', 'Teh quick brwon fox'])
    await quick.waitForFunction(() => document.getElementById('noteContent').value === 'Teh quick brwon fox')
    await closedBy(quick, () => execFileSync('xdotool', ['key', 'Escape']))
    assert.deepEqual(await waitingDraft(app), { text: 'Teh quick brwon fox', selected: true })

    // Typing replaces the draft; Cancel keeps what replaced it.
    quick = await openQuickNote(app)
    execFileSync('xdotool', ['type', '--delay', '5', 'The quick brown fox'])
    await quick.waitForFunction(() => document.getElementById('noteContent').value === 'The quick brown fox')
    await closedBy(quick, (page) => page.evaluate(() => document.getElementById('btnCancel').click()))
    assert.deepEqual(await waitingDraft(app), { text: 'The quick brown fox', selected: true })
    assert.equal(service.data.childrenOf(account.user.id, service.data.inboxOf(account.user.id).id).length, 0)

    await app.close()
    app = await launch({ home })
    await app.main.waitForFunction(() => location.pathname === '/' && document.getElementById('app')?.__vue_app__, null, { timeout: 20000 })
    assert.deepEqual(await waitingDraft(app), { text: 'The quick brown fox', selected: true })

    await app.main.waitForFunction(() => window.nativeBridge !== undefined)
    await app.main.evaluate(() => {
      window.traySyncs = []
      return window.nativeBridge.listen('tray-sync', (e) => window.traySyncs.push(e.payload)).then(() => true)
    })

    quick = await openQuickNote(app)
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
    assert.deepEqual(await waitingDraft(app), { text: '', selected: true })
  } finally {
    await app.close()
    home.remove()
  }
})
