// Accounts that follow each other on one machine, and sessions that belong to the service that
// issued them: nothing of one reaches the other. Against the fake service, read from its log.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { signInThroughStore } from './support/app.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { readState, readStorage, storedQueue, withStores, writeStorage } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { sentSince, stoppedClockApp, whileUnreachable } from './support/syncApp.mjs'

const bed = sharedTestBed()

const mark = () => bed.service.log.length
const sent = (since) => sentSince(bed.service, since)
const queueOf = storedQueue
const queuedOffline = (page, work, arg) => whileUnreachable(bed.service, page, work, arg)

describe('accounts that follow each other', () => {
  const outcomes = [
    { name: 'answered', async settle(page, held) {
      held.release()
    } },
    { name: 'timed out', async settle(page) {
      await page.clock.runFor(15000)
    } },
  ]
  for (const { name, settle } of outcomes) {
    test(`a create of account A ${name} after B signed in never reaches B's queue, list or caches`, async () => {
      const first = addAccount(bed.service)
      const second = addAccount(bed.service)
      const { context, page } = await stoppedClockApp(bed, first)
      try {
        const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
        const since = mark()
        await withStores(page, ({ notes }) => {
          window.create = notes.createNote({ title: 'Of account A', type: 'note' }).catch((error) => error.message)
        })
        await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
        await withStores(page, ({ auth }) => auth.logout())
        await signInThroughStore(page, second)
        await settle(page, held)
        await page.evaluate(() => window.create)

        const state = await readState(page, ({ notes }) => notes.notes.map((n) => n.title))
        assert.ok(!state.includes('Of account A'))
        assert.deepEqual(await queueOf(page), [])
        const stored = await page.evaluate(({ copyPrefix, listKey }) =>
          Object.keys(localStorage)
            .filter((key) => key.startsWith(copyPrefix) || key === listKey)
            .map((key) => localStorage.getItem(key)),
          { copyPrefix: StorageKeys.cachedNotePrefix, listKey: StorageKeys.cachedNotes },
        )
        assert.ok(!stored.some((text) => text.includes('Of account A')))
        const replay = mark()
        await withStores(page, ({ notes }) => notes.syncOfflineMutations())
        assert.ok(!sent(replay).some((r) => r.body.includes('Of account A')))
      } finally {
        await context.close()
      }
    })
  }

  test('a refresh answered after sign-out signs no one in', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      const held = bed.service.when({ method: 'POST', path: '/api/auth/refresh', times: 1 }).hang()
      const since = mark()
      await withStores(page, ({ auth }) => {
        window.refresh = auth.refresh().then(
          () => 'renewed',
          (error) => error.message,
        )
      })
      await bed.service.waitForRequest({ method: 'POST', path: '/api/auth/refresh' }, { since })
      await withStores(page, ({ auth }) => auth.logout())
      held.release()
      assert.notEqual(await page.evaluate(() => window.refresh), 'renewed')
      assert.deepEqual(await withStores(page, ({ auth }) => [auth.accessToken, auth.isAuthenticated]), [null, false])
      assert.equal(await readStorage(page, StorageKeys.accessToken), null)
    } finally {
      await context.close()
    }
  })

  test('with storage nearly full, a switch keeps the first account\'s queued changes for its next sign-in', async () => {
    const first = addAccount(bed.service)
    const second = addAccount(bed.service)
    const own = ['a', 'b', 'c'].map((title) => bed.service.data.makeNote(first.user.id, { title }))
    const { context, page } = await stoppedClockApp(bed, first)
    try {
      const ids = own.map((note) => note.id)
      const big = (id) => `<p>${id} `.padEnd(3000, 'x') + '</p>'
      await queuedOffline(
        page,
        async ({ notes }, list) => {
          for (const item of list) await notes.updateNote(item.id, { content: item.content })
        },
        ids.map((id) => ({ id, content: big(id) })),
      )
      await withStores(page, ({ auth }) => auth.logout())
      // Fill storage but for a little room: far less than the three copies take together.
      await page.evaluate(() => {
        localStorage.setItem('filler_room', 'r'.repeat(1500))
        let chunk = 'x'.repeat(1 << 20)
        for (let i = 0; chunk.length > 16; ) {
          try {
            localStorage.setItem(`filler_${i++}`, chunk)
          } catch {
            chunk = chunk.slice(0, chunk.length >> 1)
          }
        }
        localStorage.removeItem('filler_room')
      })
      await signInThroughStore(page, second)
      assert.deepEqual(await queueOf(page), [])
      for (const id of ids) assert.equal(await withStores(page, ({ notes }, noteId) => notes.getCachedNoteData(noteId), id), null)

      await withStores(page, ({ auth }) => auth.logout())
      await signInThroughStore(page, first)
      assert.deepEqual(await queueOf(page), ids.map((noteId) => ({ action: 'update', noteId, version: 1 })))
      for (const id of ids) {
        assert.equal((await withStores(page, ({ notes }, noteId) => notes.getCachedNoteData(noteId), id)).content, big(id))
      }
      await page.evaluate(() => {
        for (const key of Object.keys(localStorage)) if (key.startsWith('filler_')) localStorage.removeItem(key)
      })
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      for (const note of own) assert.equal(bed.service.data.notes.get(note.id).content, big(note.id))
    } finally {
      await context.close()
    }
  })
})

describe('a change whose session ends before its answer', () => {
  const KEPT = 'Not saved: the session ended. It is sent when this account signs in again.'
  const changes = [
    {
      name: 'save',
      method: 'PUT',
      path: (note) => `/api/notes/${note.id}`,
      start: ({ notes }, id) => notes.updateNote(id, { content: '<p>one two</p>' }),
    },
    {
      name: 'create',
      method: 'POST',
      path: () => '/api/notes',
      start: ({ notes }) => notes.createNote({ title: 'Made late', type: 'note', content: '<p>one two</p>' }),
    },
  ]
  const endings = [
    { name: 'the account signed out', other: false },
    { name: 'another account signed in', other: true },
  ]
  const ownerOf = (request) => bed.service.data.authenticate(/^Bearer (.+)$/.exec(request.headers.authorization ?? '')?.[1] ?? '')?.user.id
  for (const change of changes) {
    for (const ending of endings) {
      test(`a ${change.name} answered 401 after ${ending.name} is kept for its account and sent once when it signs in again`, async () => {
        const first = addAccount(bed.service)
        const second = addAccount(bed.service)
        const note = bed.service.data.makeNote(first.user.id, { title: 'Plan', content: '<p>start</p>' })
        const { context, page } = await stoppedClockApp(bed, first)
        try {
          await withStores(page, ({ notes }, id) => notes.fetchNote(id), note.id)
          const held = bed.service.when({ method: change.method, path: change.path(note), times: 1 }).hang()
          const since = mark()
          await withStores(
            page,
            ({ notes }, { source, id }) => {
              // eslint-disable-next-line no-new-func
              window.change = new Function('stores', 'id', `return (${source})(stores, id)`)({ notes }, id).then(
                () => 'saved',
                (error) => error.message,
              )
            },
            { source: change.start.toString(), id: note.id },
          )
          await bed.service.waitForRequest({ method: change.method, path: change.path(note) }, { since })
          await withStores(page, ({ auth }) => auth.logout())
          if (ending.other) await signInThroughStore(page, second)
          held.release({ status: 401, body: { error: 'Unauthorized' } })
          assert.equal(await page.evaluate(() => window.change), KEPT)

          if (ending.other) {
            assert.deepEqual(await queueOf(page), [])
            const shown = await readState(page, ({ notes }) => notes.notes.map((n) => n.content))
            assert.ok(!shown.includes('<p>one two</p>'))
            const others = mark()
            await withStores(page, ({ notes }) => notes.syncOfflineMutations())
            assert.ok(!sent(others).some((r) => r.body.includes('one two')))
            await withStores(page, ({ auth }) => auth.logout())
          }
          const again = mark()
          await signInThroughStore(page, first)
          await withStores(page, ({ notes }) => notes.syncOfflineMutations())
          assert.deepEqual(await queueOf(page), [])
          const delivered = sent(again).filter((r) => r.method === change.method && r.body.includes('one two'))
          assert.equal(delivered.length, 1)
          const carrying = sent(since).filter((r) => r.body.includes('one two'))
          assert.ok(carrying.every((r) => ownerOf(r) === first.user.id))
          const onService = bed.service.notesOf(first.email).filter((n) => n.content === '<p>one two</p>')
          assert.equal(onService.length, 1)
          assert.equal(bed.service.notesOf(second.email).filter((n) => n.content === '<p>one two</p>').length, 0)
          await withStores(page, ({ notes }, id) => notes.fetchNote(id), onService[0].id)
          assert.equal(await readState(page, ({ notes }) => notes.currentNote.content), '<p>one two</p>')
        } finally {
          await context.close()
        }
      })
    }
  }
})

describe('a move or a delete whose session ends before its answer', () => {
  // Neither is queued offline: refused, it is not done and the caller is told so; the note stays
  // as it was, and nothing of it goes out again with any session.
  const changes = [
    {
      name: 'move',
      method: 'PATCH',
      path: (note) => `/api/notes/${note.id}/move`,
      start: ({ notes }, { id, notebookId }) => notes.moveNote(id, notebookId),
    },
    {
      name: 'delete',
      method: 'DELETE',
      path: (note) => `/api/notes/${note.id}`,
      start: ({ notes }, { id }) => notes.deleteNote(id),
    },
  ]
  const endings = [
    { name: 'the account signed out', other: false },
    { name: 'another account signed in', other: true },
  ]
  for (const change of changes) {
    for (const ending of endings) {
      test(`a ${change.name} answered 401 after ${ending.name} is not done and is not sent again`, async () => {
        const first = addAccount(bed.service)
        const second = addAccount(bed.service)
        const notebook = bed.service.data.makeNote(first.user.id, { title: 'Work', type: 'folder' })
        const note = bed.service.data.makeNote(first.user.id, { title: 'Plan', content: '<p>start</p>' })
        const { context, page } = await stoppedClockApp(bed, first)
        try {
          const held = bed.service.when({ method: change.method, path: change.path(note), times: 1 }).hang()
          const since = mark()
          await withStores(
            page,
            ({ notes }, { source, arg }) => {
              // eslint-disable-next-line no-new-func
              window.change = new Function('stores', 'arg', `return (${source})(stores, arg)`)({ notes }, arg).then(
                () => 'done',
                (error) => `refused: ${error.message}`,
              )
            },
            { source: change.start.toString(), arg: { id: note.id, notebookId: notebook.id } },
          )
          await bed.service.waitForRequest({ method: change.method, path: change.path(note) }, { since })
          await withStores(page, ({ auth }) => auth.logout())
          if (ending.other) await signInThroughStore(page, second)
          held.release({ status: 401, body: { error: 'Unauthorized' } })
          assert.match(await page.evaluate(() => window.change), /^refused: /)
          assert.deepEqual(await queueOf(page), [])

          if (ending.other) {
            await withStores(page, ({ auth }) => auth.logout())
          }
          const again = mark()
          await signInThroughStore(page, first)
          await withStores(page, ({ notes }) => notes.syncOfflineMutations())
          await withStores(page, ({ notes }) => notes.fetchNotes())
          assert.deepEqual(await queueOf(page), [])
          assert.ok(!sent(again).some((r) => r.path.startsWith(`/api/notes/${note.id}`) && r.method !== 'GET'))
          const onService = bed.service.notesOf(first.email).find((n) => n.id === note.id)
          assert.ok(onService)
          assert.equal(onService.parent_id ?? null, null)
          const shown = await readState(page, ({ notes }, id) => notes.notes.find((n) => n.id === id) ?? null, note.id)
          assert.equal(shown?.parent_id ?? null, null)
          assert.equal(shown?.title, 'Plan')
        } finally {
          await context.close()
        }
      })
    }
  }
})

describe('a session belongs to its service', () => {
  let other
  before(async () => {
    other = await startFakeNotesService()
  })
  after(() => other?.close())

  test('a session from service X: requests to service Y carry no Authorization header and renew nothing', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      await writeStorage(page, { [StorageKeys.serverUrl]: other.url })
      const since = mark()
      await withStores(page, async ({ notes, auth }) => {
        await notes.fetchNotes()
        await auth.fetchMe().catch(() => {})
      })
      const atOther = other.requests()
      assert.deepEqual(atOther.map((r) => `${r.method} ${r.path}`).sort(), ['GET /api/auth/me', 'GET /api/notes'])
      assert.ok(atOther.every((r) => r.headers.authorization === undefined))
      assert.equal(sent(since).length, 0, 'nothing goes to the service that issued the session either')
      assert.equal(await withStores(page, ({ auth }) => auth.isAuthenticated), true)
    } finally {
      await context.close()
    }
  })

  test('the stand-alone quick-note page sends the token only to the service that issued it', async () => {
    const account = addAccount(bed.service)
    const storage = { ...sessionStorageFor(bed.service, account), [StorageKeys.sessionServer]: bed.service.url, [StorageKeys.serverUrl]: other.url }
    const { context, page } = await preparedPage(bed.browser, bed.appUrl, storage)
    try {
      other.clearLog()
      await page.goto(bed.appUrl + '/quick-note.html')
      await page.fill('#noteContent', 'to the wrong service')
      await page.click('#btnSave')
      // The other service turns the request down (401): the note is kept here for the main window,
      // which sends it to its own service; no token went to the other one.
      await page.locator('#savedToast.visible').waitFor()
      const atOther = other.requests()
      assert.deepEqual(atOther.map((r) => `${r.method} ${r.path}`), ['GET /api/notes/inbox'])
      assert.equal(atOther[0].headers.authorization, undefined)
    } finally {
      await context.close()
    }
  })
})
