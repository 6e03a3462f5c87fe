// Page storage full in the real program: offline work takes the room of copies the service can
// send again and reaches the service once after a normal exit and a new start; when nothing can
// make room, the note page says the words are not saved and keeps them for the next save.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome } from './support/harness.mjs'
import { editor, makeNote, openNote, sendsQueueAtNextStart, typeAtEnd, waitForQueued } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { fillStorage, measureStorageQuota, removeFiller } from '../support/fullStorage.mjs'
import { badgeShows, badgeTexts, watchSaveBadge } from '../support/saveBadge.mjs'
import { readStorage, readStorageJson, storedQueue } from '../support/stores.mjs'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

// What the origin holds (10 MiB of UTF-16): the copies' budget is a quarter of it.
const QUOTA = 5242880
const NOT_KEPT = 'Not saved: storage is full. The text stays here, and the next save tries again.'
const timeout = 30000

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const copyOf = (main, id) => readStorageJson(main, cachedNoteKey(id))
const putContents = (since, note) => service.requestsSince(since, { method: 'PUT', path: `/api/notes/${note.id}` }).map((r) => r.json.content)

/**
 * A first run of the program signed in to `account` with `note` open and the account's list
 * stored; `offline(main)` works in it with the service unreachable. The run ends normally (on
 * SIGTERM, as on the tray's "Exit"), the service comes back, and a second run starts: once it has
 * sent its queue, `delivered(since, main)` checks what reached the service from log position
 * `since` on.
 */
async function offlineThenRestart(account, note, offline, delivered) {
  const home = makeHome()
  try {
    const first = await launch({ home })
    try {
      const { main } = first
      await signInMain(main, service, account)
      await openNote(main, note)
      await main.waitForFunction(
        ([copyKey, listKey, count]) => localStorage.getItem(copyKey) !== null && JSON.parse(localStorage.getItem(listKey) ?? '[]').length >= count,
        [cachedNoteKey(note.id), StorageKeys.cachedNotes, service.notesOf(account.email).length],
        { timeout },
      )
      service.setUnreachable(true)
      await watchSaveBadge(main)
      await offline(main)
    } finally {
      await first.close()
      service.setUnreachable(false)
    }
    await sendsQueueAtNextStart(home, service, delivered)
  } finally {
    home.remove()
  }
}

// The body of a long note of 40 KB.
const longBody = (i) => `<p>${`Paragraph of long note ${i}, kept for years. `.repeat(1000).slice(0, 40000 - 7)}</p>`
const OFFLINE_NOTE = { title: 'Made offline', text: 'written with storage full', content: '<p>written with storage full</p>' }

test('storage filled to within a few characters by copies of opened notes: an offline edit and an offline new note reach the service once after a normal exit and a start with the service back', async () => {
  const account = addAccount(service)
  for (let i = 0; i < 121; i += 1) service.data.makeNote(account.user.id, { title: `Long note ${i}`, content: longBody(i) })
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  let made
  await offlineThenRestart(
    account,
    note,
    async (main) => {
      const { quota } = await measureStorageQuota(main)
      assert.equal(quota, QUOTA)
      // The list of a long-used account, and the rest of the quota held by copies of its notes
      // as opening them over time leaves them.
      const listed = (await readStorageJson(main, StorageKeys.cachedNotes)).filter((n) => n.title.startsWith('Long note '))
      const { ids, free } = await fillStorage(main, { quota, records: listed })
      assert.ok(free < 16 && ids.length >= 4, `${ids.length} copies, ${free} characters free`)

      await typeAtEnd(main, ' offline words')
      await waitForQueued(main, 'update', note.id)
      await main.waitForFunction((key) => JSON.parse(localStorage.getItem(key)).content === '<p>start offline words</p>', cachedNoteKey(note.id), { timeout })
      await badgeShows(main, 'Saved')
      made = await makeNote(main, OFFLINE_NOTE)

      // Room came from copies of opened notes; the list stayed.
      const kept = await main.evaluate(
        ({ copyKeys, listKey }) => ({
          copies: copyKeys.filter((key) => localStorage.getItem(key) !== null).length,
          list: JSON.parse(localStorage.getItem(listKey) ?? '[]').length,
        }),
        { copyKeys: ids.map(cachedNoteKey), listKey: StorageKeys.cachedNotes },
      )
      assert.ok(kept.copies < ids.length && kept.copies > 0, `${kept.copies} of ${ids.length} copies left`)
      assert.ok(kept.list >= 122, `${kept.list} notes in the stored list`)
      assert.ok(!(await badgeTexts(main)).some((text) => text.startsWith('Not saved')))
    },
    async (since, main) => {
      assert.deepEqual(putContents(since, note), ['<p>start offline words</p>'])
      const posts = service.requestsSince(since, { method: 'POST', path: '/api/notes' })
      assert.deepEqual(
        posts.map((r) => [r.json.title, r.json.content]),
        [[OFFLINE_NOTE.title, OFFLINE_NOTE.content]],
      )
      assert.equal(service.data.notes.get(note.id).content, '<p>start offline words</p>')
      assert.deepEqual(
        service.notesOf(account.email).filter((n) => n.title === OFFLINE_NOTE.title).map((n) => n.content),
        [OFFLINE_NOTE.content],
      )
      assert.equal(await copyOf(main, made.id), null)
    },
  )
})

test('storage filled by what cannot be given up: the note page says the words are not saved and keeps them; with room again the next save keeps them, and they reach the service once after a restart', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  // A pasted passage longer than the list and the tags together, the only caches stored.
  const passage = 'A long passage pasted while the storage was full. '.repeat(120).trim()
  await offlineThenRestart(
    account,
    note,
    async (main) => {
      const { quota } = await measureStorageQuota(main)
      const { free } = await fillStorage(main, { quota })
      assert.ok(free < 16, `${free} characters free`)

      await editor(main).click()
      await main.keyboard.press('Control+End')
      await main.keyboard.insertText(` ${passage}`)
      await badgeShows(main, NOT_KEPT)
      assert.ok(!(await badgeTexts(main)).includes('Saved'))
      assert.equal(await editor(main).textContent(), `start ${passage}`)
      assert.deepEqual(await storedQueue(main), [])
      assert.equal((await copyOf(main, note.id)).content, '<p>start</p>')
      assert.ok((await readStorage(main, StorageKeys.cachedNotes)) !== null, 'the list was given up in vain')

      // Room again: the next save keeps what the last one could not.
      await removeFiller(main)
      await typeAtEnd(main, ' more')
      await waitForQueued(main, 'update', note.id)
      await badgeShows(main, 'Saved')
      assert.equal((await copyOf(main, note.id)).content, `<p>start ${passage} more</p>`)
    },
    async (since) => {
      assert.deepEqual(putContents(since, note), [`<p>start ${passage} more</p>`])
      assert.equal(service.data.notes.get(note.id).content, `<p>start ${passage} more</p>`)
    },
  )
})
