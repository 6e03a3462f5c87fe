// The notes store in the built app against the fake service: the list, changes, the offline
// cache and queue, refusals, and caches that belong to one account.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { openApp, signInThroughStore, signedInApp, waitForPath } from './support/app.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { readState, readStorageJson, untilState, untilStoresMade, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const TEMP_ID = /^temp_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/

const bed = sharedTestBed()

const queueOf = (page) => readStorageJson(page, StorageKeys.offlineMutations)
const since = () => bed.service.log.length
const requestsSince = (mark) => bed.service.log.slice(mark).filter((entry) => entry.method !== 'OPTIONS')

/** A signed-in app page with one note made through the store while online. */
async function withOneNote(title = 'Online note') {
  const account = addAccount(bed.service)
  const { context, page } = await signedInApp(bed, account)
  const note = await withStores(
    page,
    async ({ notes }, t) => {
      const created = await notes.createNote({ title: t, type: 'note' })
      return notes.updateNote(created.id, { content: '<p>first</p>' })
    },
    title,
  )
  return { account, context, page, note }
}

describe('online', () => {
  test('notes are listed, created, edited, moved into a notebook and deleted; the Inbox is found', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await signedInApp(bed, account)
    try {
      const result = await withStores(page, async ({ notes }) => {
        const inbox = await notes.ensureInbox()
        const note = await notes.createNote({ title: 'First', type: 'note' })
        const edited = await notes.updateNote(note.id, { content: '<p>Hello</p>' })
        const folder = await notes.createNote({ title: 'Projects', type: 'folder' })
        const moved = await notes.moveNote(note.id, folder.id)
        await notes.fetchNotes()
        return { inbox, note, edited, folder, moved, listed: notes.notes.map((n) => n.id) }
      })
      assert.equal(result.inbox.is_default, true)
      assert.equal(result.edited.version, 2)
      assert.equal(result.moved.parent_id, result.folder.id)
      assert.deepEqual(result.listed.sort(), [result.inbox.id, result.note.id, result.folder.id].sort())
      const stored = bed.service.notesOf(account.email).find((n) => n.id === result.note.id)
      assert.equal(stored.content, '<p>Hello</p>')
      assert.equal(stored.parent_id, result.folder.id)
      assert.deepEqual(
        bed.service.requests({ method: 'PUT', path: `/api/notes/${result.note.id}` }).at(-1).json,
        { content: '<p>Hello</p>', version: 1 },
      )

      const mark = since()
      await withStores(page, ({ notes }) => notes.ensureInbox())
      assert.equal(requestsSince(mark).length, 0, 'a known Inbox needs no request')

      const left = await withStores(
        page,
        async ({ notes }, { folderId, noteId }) => {
          const inner = await notes.createNote({ title: 'Inner', type: 'note', parent_id: folderId })
          await notes.deleteNote(noteId)
          await notes.fetchNote(inner.id)
          await notes.deleteFolder(folderId)
          return { ids: notes.notes.map((n) => n.id), current: notes.currentNote }
        },
        { folderId: result.folder.id, noteId: result.note.id },
      )
      assert.deepEqual(left.ids, [result.inbox.id])
      assert.equal(left.current, null)
      assert.ok(bed.service.data.notes.get(result.folder.id).deleted_at)
    } finally {
      await context.close()
    }
  })

  test('a stale version is not queued: the open note is reloaded from the service', async () => {
    const { context, page, note } = await withOneNote()
    try {
      const record = bed.service.data.notes.get(note.id)
      record.content = '<p>changed elsewhere</p>'
      record.version += 1
      const answer = await withStores(
        page,
        async ({ notes }, id) => {
          await notes.fetchNote(id)
          notes.currentNote.version = 2
          return notes.updateNote(id, { content: '<p>mine</p>' })
        },
        note.id,
      )
      assert.equal(answer.version, 3)
      assert.equal(answer.content, '<p>changed elsewhere</p>')
      assert.equal(await queueOf(page), null)
    } finally {
      await context.close()
    }
  })

  test('a list answer keeps the records of unchanged notes and replaces those of changed ones', async () => {
    const { account, context, page, note } = await withOneNote()
    try {
      const other = bed.service.data.makeNote(account.user.id, { title: 'Other', content: '<p>other</p>' })
      await withStores(page, ({ notes }) => notes.fetchNotes())
      bed.service.data.notes.get(other.id).title = 'Renamed elsewhere'
      const kept = await withStores(
        page,
        async ({ notes }, ids) => {
          const before = new Map(notes.notes.map((n) => [n.id, n]))
          await notes.fetchNotes()
          const after = new Map(notes.notes.map((n) => [n.id, n]))
          return {
            unchanged: ids.map((id) => after.get(id) === before.get(id)),
            renamed: after.get(ids[1]).title,
          }
        },
        [note.id, other.id],
      )
      assert.deepEqual(kept, { unchanged: [true, false], renamed: 'Renamed elsewhere' })
      // The list is stored a moment later, with the change.
      await page.waitForFunction(
        ([key, id]) => JSON.parse(localStorage.getItem(key) ?? '[]').find((n) => n.id === id)?.title === 'Renamed elsewhere',
        [StorageKeys.cachedNotes, other.id],
      )
    } finally {
      await context.close()
    }
  })
})

describe('offline', () => {
  test('a note created and another edited offline show at once, survive a reload and are queued once each', async () => {
    const { context, page, note } = await withOneNote()
    try {
      bed.service.setUnreachable(true)
      const offline = await withStores(
        page,
        async ({ notes }, id) => {
          const created = await notes.createNote({ title: 'Made offline', type: 'note', content: '<p>typed offline</p>' })
          await notes.updateNote(id, { content: '<p>edited offline</p>' })
          await notes.updateNote(id, { title: 'Renamed offline' })
          await notes.updateNote(created.id, { content: '<p>typed offline, twice</p>' })
          return { created, offline: notes.offline, list: notes.notes }
        },
        note.id,
      )
      assert.match(offline.created.id, TEMP_ID)
      assert.equal(offline.created.version, 1)
      assert.equal(offline.offline, true)
      const expectations = (list) => {
        const made = list.find((n) => n.id === offline.created.id)
        const edited = list.find((n) => n.id === note.id)
        assert.equal(made.content, '<p>typed offline, twice</p>')
        assert.equal(edited.content, '<p>edited offline</p>')
        assert.equal(edited.title, 'Renamed offline')
        assert.equal(edited.version, note.version, 'an offline copy keeps the service version')
      }
      expectations(offline.list)
      const queue = [
        { action: 'create', noteId: offline.created.id },
        { action: 'update', noteId: note.id, version: note.version },
      ]
      assert.deepEqual(await queueOf(page), queue)

      await page.reload()
      await untilStoresMade(page, ['notes'])
      await untilState(page, ({ notes }) => notes.offline)
      expectations(await readState(page, ({ notes }) => notes.notes))
      assert.deepEqual(await queueOf(page), queue)
      assert.deepEqual(await withStores(page, ({ notes }, id) => notes.getCachedNoteData(id), offline.created.id), {
        title: 'Made offline',
        content: '<p>typed offline, twice</p>',
      })
    } finally {
      await context.close()
    }
  })

  test('a queued note is not replaced by the service\'s older copy before its change is sent', async () => {
    const { context, page, note } = await withOneNote()
    try {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>local</p>' }), note.id)
      const held = bed.service.when({ method: 'PUT' }).hang()
      bed.service.setUnreachable(false)
      const seen = await withStores(
        page,
        async ({ notes }, id) => {
          await notes.fetchNotes()
          await notes.fetchNote(id)
          return { listed: notes.notes.find((n) => n.id === id).content, open: notes.currentNote.content }
        },
        note.id,
      )
      assert.deepEqual(seen, { listed: '<p>local</p>', open: '<p>local</p>' })
      assert.equal((await readStorageJson(page, cachedNoteKey(note.id))).content, '<p>local</p>')
      held.release()
    } finally {
      await context.close()
    }
  })

  test('an offline change of a note that is neither open nor listed is kept and queued', async () => {
    const { account, context, page } = await withOneNote()
    try {
      const elsewhere = bed.service.data.makeNote(account.user.id, { title: 'Made elsewhere', content: '<p>old</p>' })
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>kept</p>' }), elsewhere.id)
      assert.deepEqual((await queueOf(page)).at(-1), { action: 'update', noteId: elsewhere.id })
      assert.equal((await readStorageJson(page, cachedNoteKey(elsewhere.id))).content, '<p>kept</p>')
    } finally {
      await context.close()
    }
  })

  test('a full storage leaves what was stored before intact, and a change it cannot keep is refused', async () => {
    const { context, page, note } = await withOneNote()
    try {
      // The list and the note's copy are stored before the storage fills.
      await page.evaluate(() => window.dispatchEvent(new Event('pagehide')))
      const before = await readStorageJson(page, StorageKeys.cachedNotes)
      const copyBefore = await readStorageJson(page, cachedNoteKey(note.id))
      await page.evaluate(() => {
        // Fill the origin's storage to the brim with keys the app cannot give up.
        let chunk = 'x'.repeat(1 << 20)
        for (let i = 0; chunk.length > 16; ) {
          try {
            localStorage.setItem(`filler_${i++}`, chunk)
          } catch {
            chunk = chunk.slice(0, chunk.length >> 1)
          }
        }
      })
      bed.service.setUnreachable(true)
      const state = await withStores(
        page,
        async ({ notes }, id) => {
          const outcome = await notes.updateNote(id, { content: '<p>'.padEnd(4096, 'y') }).then(
            () => 'kept',
            (error) => error.message,
          )
          return { outcome, content: notes.notes.find((n) => n.id === id).content }
        },
        note.id,
      )
      assert.deepEqual(state, { outcome: 'Not saved: storage is full. The text stays here, and the next save tries again.', content: '<p>first</p>' })
      assert.deepEqual((await queueOf(page)) ?? [], [])
      assert.deepEqual(await readStorageJson(page, cachedNoteKey(note.id)), copyBefore)
      assert.deepEqual(await readStorageJson(page, StorageKeys.cachedNotes), before)
    } finally {
      await context.close()
    }
  })
})

describe('refusals', () => {
  const refusals = [
    { name: 'an edit', method: 'PUT', call: ({ notes }, id) => notes.updateNote(id, { content: '<p>too big</p>' }) },
    { name: 'a creation', method: 'POST', call: ({ notes }) => notes.createNote({ title: 'Refused', type: 'note' }) },
  ]
  for (const { name, method, call } of refusals) {
    test(`${name} refused with 422 reaches the caller and nothing is queued`, async () => {
      const { context, page, note } = await withOneNote()
      try {
        bed.service.when({ method, path: /^\/api\/notes/ }).fail(422, { error: 'Content too large' })
        const outcome = await withStores(
          page,
          async (stores, { source, id }) => {
            try {
              // eslint-disable-next-line no-new-func
              await new Function('stores', 'id', `return (${source})(stores, id)`)(stores, id)
              return { ok: true }
            } catch (error) {
              return { ok: false, status: error.status, text: error.data?.error, offline: stores.notes.offline }
            }
          },
          { source: call.toString(), id: note.id },
        )
        assert.deepEqual(outcome, { ok: false, status: 422, text: 'Content too large', offline: false })
        assert.equal(await queueOf(page), null)
        assert.equal((await readState(page, ({ notes }, id) => notes.notes.find((n) => n.id === id), note.id)).content, '<p>first</p>')
      } finally {
        await context.close()
      }
    })
  }
})

describe('accounts', () => {
  test('a second account sees none of the first one\'s cached notes or queued changes', async () => {
    const first = await withOneNote('Private to the first account')
    const { page, note } = first
    try {
      bed.service.setUnreachable(true)
      const temp = await withStores(
        page,
        async ({ notes }, id) => {
          await notes.updateNote(id, { content: '<p>first account, offline</p>' })
          return notes.createNote({ title: 'First account, offline', type: 'note' })
        },
        note.id,
      )
      await withStores(page, ({ auth }) => auth.logout())
      await waitForPath(page, '/login')
      bed.service.setUnreachable(false)

      const second = addAccount(bed.service)
      const mark = since()
      await signInThroughStore(page, second)
      await page.goto(bed.appUrl + '/')
      await page.waitForFunction((key) => localStorage.getItem(key) !== null, StorageKeys.cachedNotes)
      const firstIds = [note.id, temp.id]
      const listed = await readState(page, ({ notes }) => notes.notes.map((n) => n.id))
      assert.ok(!listed.some((id) => firstIds.includes(id)))
      const cached = (await readStorageJson(page, StorageKeys.cachedNotes)).map((n) => n.id)
      assert.ok(!cached.some((id) => firstIds.includes(id)))
      assert.deepEqual((await queueOf(page)) ?? [], [])
      // Their copies wait, fenced off: the second account can read none of them.
      for (const id of firstIds) {
        assert.equal(await withStores(page, ({ notes }, noteId) => notes.getCachedNoteData(noteId), id), null)
      }
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      assert.ok(!requestsSince(mark).some((entry) => firstIds.some((id) => entry.url.includes(id)) || entry.body.includes('First account')))

      // The first account's changes wait for it and come back when it signs in again.
      await withStores(page, ({ auth }) => auth.logout())
      await waitForPath(page, '/login')
      await signInThroughStore(page, first.account)
      assert.deepEqual(await queueOf(page), [
        { action: 'update', noteId: note.id, version: note.version },
        { action: 'create', noteId: temp.id },
      ])
      assert.equal((await readStorageJson(page, cachedNoteKey(note.id))).content, '<p>first account, offline</p>')
    } finally {
      await first.context.close()
    }
  })
})

test('the app starts with the cached list when the service cannot be reached', async () => {
  const account = addAccount(bed.service)
  const cached = [{ id: 'n1', title: 'Cached', type: 'note', content: '', parent_id: null, version: 1, updated_at: new Date().toISOString() }]
  bed.service.setUnreachable(true)
  const { context, page } = await openApp(bed, '/', {
    ...sessionStorageFor(bed.service, account),
    [StorageKeys.cacheOwner]: account.user.id,
    [StorageKeys.cachedNotes]: JSON.stringify(cached),
  })
  try {
    await page.getByText('You are offline — viewing cached data').waitFor()
    assert.deepEqual(await readState(page, ({ notes }) => notes.notes.map((n) => n.title)), ['Cached'])
  } finally {
    await context.close()
  }
})
