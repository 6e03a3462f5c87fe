// The note page inside the real program: Ctrl+S from the keyboard saves at once, the caret is
// back where it was after another note, and typing that the tray's "Exit" cuts off within the
// pause reaches the service at the next start.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { openNote, typeAtEnd, waitForQueueSent } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startTrayHost, trayIconCenter, chooseTrayMenuItem } from './support/tray.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { readStorage } from '../support/stores.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'
import { untilExited } from './support/exits.mjs'

let service
let tray
before(async () => {
  service = await startFakeNotesService()
  tray = await startTrayHost()
})
after(async () => {
  await tray?.stop()
  await service?.close()
})

test('Ctrl+S typed on the keyboard sends title and body at once; another note and back, the caret is where it was', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  const other = service.data.makeNote(account.user.id, { title: 'Other', content: '<p>elsewhere</p>' })
  const home = makeHome()
  const app = await launch({ home })
  try {
    await signInMain(app.main, service, account)
    await openNote(app.main, note)
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$']).toString().trim().split('\n')[0]
    execFileSync('xdotool', ['windowfocus', '--sync', window])
    const since = service.log.length
    await typeAtEnd(app.main, '!')
    execFileSync('xdotool', ['key', '--window', window, 'ctrl+s'])
    // A save after the pause carries the body alone: the one with the title is the key's.
    const keySaves = () => service.log.slice(since).filter((r) => r.method === 'PUT' && r.json?.title !== undefined)
    await waitFor(() => keySaves().length > 0, 'the save of Ctrl+S')
    assert.deepEqual(keySaves().map((r) => [r.path, r.json.title, r.json.content]), [[`/api/notes/${note.id}`, 'Plan', '<p>start!</p>']])

    // Another note and back: the caret is where it was typed, and the body's count shows.
    await openNote(app.main, other)
    await openNote(app.main, note)
    await app.main.waitForFunction(() => {
      const { state, view } = document.querySelector('.note-editor .ProseMirror').editor
      return state.selection.from === 1 + 'start!'.length && view.hasFocus()
    })
    await app.main.waitForFunction(() => document.querySelector('.note-word-count')?.textContent.trim() === '1 word · 6 characters')
  } finally {
    await app.close()
    home.remove()
  }
})

test('typing, then "Exit" from the tray within the pause: the next start sends the typed text', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  const home = makeHome()
  const first = await launch({ home })
  try {
    await signInMain(first.main, service, account)
    await openNote(first.main, note)
    const icon = await trayIconCenter()
    // Should the pause end before the program does, that save's answer dies with it.
    service.when({ method: 'PUT', path: `/api/notes/${note.id}`, times: 1 }).hang()
    await typeAtEnd(first.main, ' before exit')
    await chooseTrayMenuItem(icon, 4)
    assert.equal((await untilExited(first.child, 'the program to end on the tray\'s Quit')).code, 0)
  } finally {
    await first.close()
    // A save the pause began is left hanging with the program gone; the next start's goes through.
    service.switches.clear()
  }
  assert.equal(service.data.notes.get(note.id).content, '<p>start</p>')

  const since = service.log.length
  const second = await launch({ home })
  try {
    // The queued change goes with the start's replay; a loaded machine can take a while to get there.
    const queued = await readStorage(second.main, StorageKeys.offlineMutations)
    await service.waitForRequest({ method: 'PUT', path: `/api/notes/${note.id}` }, { since, timeoutMs: 60000 }).catch((error) => {
      throw new Error(`${error.message}; the queue at the start: ${queued}`)
    })
    await waitForQueueSent(second.main, 20000)
    assert.equal(service.data.notes.get(note.id).content, '<p>start before exit</p>')
  } finally {
    await second.close()
    home.remove()
  }
})
