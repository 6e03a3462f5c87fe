// Offline work that never vanishes or doubles: the program ending in the middle of a replay,
// changes the service refuses for good, saves that overtake each other. Against the fake
// service, read from its request log.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { addAccount } from '../support/accounts.mjs'
import { readState, readStorage, readStorageJson, storedQueue, untilState, untilStored, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { sentSince, stoppedClockApp, whileUnreachable } from './support/syncApp.mjs'

const bed = sharedTestBed()

const mark = () => bed.service.log.length
const sent = (since) => sentSince(bed.service, since)
const queueOf = storedQueue
const titlesOnService = (account) => bed.service.notesOf(account.email).map((note) => note.title)
const count = (list, value) => list.filter((item) => item === value).length
const madeOnService = (account) => bed.service.notesOf(account.email).filter((note) => note.content === '<p>same</p>').length

async function waitFor(condition) {
  while (!condition()) await new Promise((resolve) => setImmediate(resolve))
}

/** Waits until the app page has its stores and its layout listens for "tray-sync". */
async function appReady(page) {
  await untilState(page, (state) => 'notes' in state && window.__bridge?.listeners.some((l) => l.event === 'tray-sync'))
}

/** A signed-in app page with its clock stopped, showing the note `note` once it has loaded. */
async function withNoteOpen(account, note) {
  const opened = await stoppedClockApp(bed, account, `/notes/${note.id}`)
  await noteLoaded(opened.page, note.id)
  return opened
}

function noteLoaded(page, id) {
  return untilState(page, ({ notes }, noteId) => notes.currentNote?.id === noteId && !notes.loading && !notes.listLoading, id)
}

const queuedOffline = (page, work, arg) => whileUnreachable(bed.service, page, work, arg)

describe('a program that ends during a replay', () => {
  const endings = [
    {
      name: 'the page reloads',
      async end(context, page) {
        await page.reload()
        return page
      },
    },
    {
      name: 'the page crashes, with no chance to flush anything',
      async end(context, page) {
        const cdp = await context.newCDPSession(page)
        const crashed = new Promise((resolve) => page.once('crash', resolve))
        // The renderer dies before it can answer.
        void cdp.send('Page.crash').catch(() => {})
        await crashed
        const next = await context.newPage()
        await next.goto(bed.appUrl + '/')
        return next
      },
    },
  ]
  for (const { name, end } of endings) {
    test(`two creations, the first answered and then ${name}: each note exists once on the service`, async () => {
      const account = addAccount(bed.service)
      const { context, page } = await stoppedClockApp(bed, account)
      try {
        await queuedOffline(page, async ({ notes }) => {
          await notes.createNote({ title: 'First', type: 'note', content: '<p>1</p>' })
          await notes.createNote({ title: 'Second', type: 'note', content: '<p>2</p>' })
        })
        // The cached list is stored with both local notes in it, as a moment after any change.
        await page.clock.runFor(300)
        // The first creation is answered at once; the second never is.
        bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).delay(0)
        bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
        const since = mark()
        await withStores(page, ({ notes }) => {
          void notes.syncOfflineMutations()
        })
        // The second request leaves right after the first answer has been handled: the program
        // ends at that moment, a few milliseconds after the answer.
        const firstPost = await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
        await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since: bed.service.log.indexOf(firstPost) + 1 })
        const next = await end(context, page)

        await appReady(next)
        await untilStored(next, StorageKeys.offlineMutations, '[]')
        const titles = titlesOnService(account)
        assert.equal(count(titles, 'First'), 1)
        assert.equal(count(titles, 'Second'), 1)
        const listed = await readState(next, ({ notes }) => notes.notes.map((n) => [n.id, n.title]))
        assert.equal(listed.filter(([, title]) => title === 'First').length, 1)
        assert.ok(!listed.some(([id]) => id.startsWith('temp_')))
      } finally {
        await context.close()
      }
    })
  }
})

describe('a creation whose answer was lost', () => {
  // Offline notes, replayed with the first creation's answer held; with `crash` the page dies
  // while it is held and a new page starts, which knows nothing of the request.
  const cases = [
    { name: 'one note, cut short: the note the service made is adopted, nothing is sent again', twins: 1, crash: true, restartPosts: 0 },
    { name: 'two identical notes, cut short after the first: both exist, each once', twins: 2, crash: true, restartPosts: 1 },
    { name: 'two identical notes, replayed in full: both are created', twins: 2, crash: false, restartPosts: 0 },
  ]
  for (const { name, twins, crash, restartPosts } of cases) {
    test(name, async () => {
      const account = addAccount(bed.service)
      // Same title as the offline notes but other content: it is not theirs.
      bed.service.data.makeNote(account.user.id, { title: 'Twin', content: '<p>older</p>' })
      const { context, page } = await stoppedClockApp(bed, account)
      let current = page
      try {
        const temps = await queuedOffline(
          page,
          async ({ notes }, count) => {
            const ids = []
            for (let i = 0; i < count; i += 1) ids.push((await notes.createNote({ title: 'Twin', type: 'note', content: '<p>same</p>' })).id)
            return ids
          },
          twins,
        )
        await page.clock.runFor(300)
        const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
        const since = mark()
        await withStores(page, ({ notes }) => {
          window.replay = notes.syncOfflineMutations()
        })
        await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
        if (crash) {
          const cdp = await context.newCDPSession(page)
          const crashed = new Promise((resolve) => page.once('crash', resolve))
          void cdp.send('Page.crash').catch(() => {})
          await crashed
          // The service makes the note after all; the page that asked is gone.
          held.release()
          await waitFor(() => madeOnService(account) === 1)
          const restart = mark()
          current = await context.newPage()
          await current.goto(bed.appUrl + '/')
          await appReady(current)
          await untilStored(current, StorageKeys.offlineMutations, '[]')
          const posts = sent(restart).filter((r) => r.method === 'POST' && r.path === '/api/notes')
          assert.equal(posts.length, restartPosts)
        } else {
          held.release()
          await page.evaluate(() => window.replay)
          assert.equal(sent(since).filter((r) => r.method === 'POST' && r.path === '/api/notes').length, twins)
        }
        assert.equal(madeOnService(account), twins)
        assert.equal(count(titlesOnService(account), 'Twin'), twins + 1)
        const listed = await readState(current, ({ notes }) => notes.notes.filter((n) => n.title === 'Twin').map((n) => n.id))
        assert.equal(listed.length, twins + 1)
        assert.ok(!listed.some((id) => id.startsWith('temp_')))
        assert.equal(new Set(listed).size, listed.length)
        for (const id of temps) assert.equal(await readStorage(current, cachedNoteKey(id)), null)
      } finally {
        await context.close()
      }
    })
  }
})

describe('a note the store knew before the creation was queued', () => {
  // An identical note made within the clock margin, before the offline one, is not its note.
  const earlier = [
    {
      name: "an earlier replay's answered creation",
      make: async (page) => {
        await queuedOffline(page, ({ notes }) => notes.createNote({ title: 'Twin', type: 'note', content: '<p>same</p>' }))
        await page.clock.runFor(300)
        await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      },
    },
    {
      name: 'a note made online',
      make: (page) => withStores(page, ({ notes }) => notes.createNote({ title: 'Twin', type: 'note', content: '<p>same</p>' })),
    },
  ]
  for (const { name, make } of earlier) {
    test(`${name} is not taken for a new identical offline note: both exist`, async () => {
      const account = addAccount(bed.service)
      const { context, page } = await stoppedClockApp(bed, account)
      try {
        await make(page)
        assert.equal(madeOnService(account), 1)
        await page.clock.runFor(1000)
        const temp = await queuedOffline(page, async ({ notes }) => (await notes.createNote({ title: 'Twin', type: 'note', content: '<p>same</p>' })).id)
        await page.clock.runFor(300)
        const since = mark()
        await withStores(page, ({ notes }) => notes.syncOfflineMutations())
        assert.equal(sent(since).filter((r) => r.method === 'POST' && r.path === '/api/notes').length, 1)
        assert.equal(madeOnService(account), 2)
        assert.deepEqual(await queueOf(page), [])
        const listed = await readState(page, ({ notes }) => notes.notes.filter((n) => n.title === 'Twin').map((n) => n.id))
        assert.equal(listed.length, 2)
        assert.equal(new Set(listed).size, 2)
        assert.ok(!listed.some((id) => id.startsWith('temp_')))
        const mapped = (await readStorageJson(page, StorageKeys.replacedIds))[temp]
        assert.ok(listed.includes(mapped))
      } finally {
        await context.close()
      }
    })
  }

  test('a note first listed after the creation was queued, whose answer timed out, is still taken', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      await queuedOffline(page, ({ notes }) => notes.createNote({ title: 'Twin', type: 'note', content: '<p>same</p>' }))
      await page.clock.runFor(300)
      const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await withStores(page, ({ notes }) => {
        window.replay = notes.syncOfflineMutations()
      })
      await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
      // The answer never comes back in time; the service makes the note after all.
      await page.clock.runFor(15000)
      await page.evaluate(() => window.replay)
      held.release()
      await waitFor(() => madeOnService(account) === 1)
      await withStores(page, ({ notes }) => notes.fetchNotes())
      await page.clock.runFor(300)
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      assert.equal(sent(since).filter((r) => r.method === 'POST' && r.path === '/api/notes').length, 1)
      assert.equal(madeOnService(account), 1)
      assert.deepEqual(await queueOf(page), [])
      const listed = await readState(page, ({ notes }) => notes.notes.filter((n) => n.title === 'Twin').map((n) => n.id))
      assert.deepEqual(listed, [bed.service.notesOf(account.email).find((n) => n.title === 'Twin').id])
    } finally {
      await context.close()
    }
  })
})

describe('changes the service refuses for good', () => {
  test('a refused update of the open note and a refused create stay listed with their local content and syncError', async () => {
    const account = addAccount(bed.service)
    const open = bed.service.data.makeNote(account.user.id, { title: 'Open', content: '<p>service</p>' })
    const { context, page } = await withNoteOpen(account, open)
    try {
      const temp = await queuedOffline(
        page,
        async ({ notes }, id) => {
          await notes.updateNote(id, { content: '<p>mine</p>' })
          return (await notes.createNote({ title: 'Made here', type: 'note', content: '<p>new</p>' })).id
        },
        open.id,
      )
      bed.service.when({ method: 'PUT', path: `/api/notes/${open.id}`, times: 1 }).fail(404, { error: 'Note not found' })
      bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).fail(422, { error: 'Title not allowed' })

      const expectKept = async (target) => {
        const state = await withStores(
          target,
          ({ notes }, ids) => ({
            refused: notes.refusedNotes.map((n) => [n.id, n.content, n.syncError]).sort(),
            open: [notes.currentNote?.content, notes.currentNote?.syncError],
            listed: ids.map((id) => notes.notes.find((n) => n.id === id)?.content),
          }),
          [open.id, temp],
        )
        assert.deepEqual(state.refused, [
          [open.id, '<p>mine</p>', 'Note not found'],
          [temp, '<p>new</p>', 'Title not allowed'],
        ].sort())
        assert.deepEqual(state.open, ['<p>mine</p>', 'Note not found'])
        assert.deepEqual(state.listed, ['<p>mine</p>', '<p>new</p>'])
        assert.deepEqual(await queueOf(target), [])
      }

      // The replay, then a second background sync (list, tags and the open note again).
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      await expectKept(page)
      const since = mark()
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
      await bed.service.waitForRequest({ method: 'GET', path: `/api/notes/${open.id}` }, { since })
      await untilState(page, ({ notes }) => !notes.loading)
      await expectKept(page)
      await page.reload()
      await appReady(page)
      await noteLoaded(page, open.id)
      await expectKept(page)

      // Editing the refused note queues it again, and it is sent.
      const resend = mark()
      await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>mine, again</p>' }), open.id)
      await untilStored(page, StorageKeys.offlineMutations, '[]')
      const puts = sent(resend).filter((r) => r.method === 'PUT')
      assert.deepEqual(puts.map((r) => [r.path, r.json.content]), [[`/api/notes/${open.id}`, '<p>mine, again</p>']])
      assert.equal(bed.service.data.notes.get(open.id).content, '<p>mine, again</p>')
      assert.deepEqual(await withStores(page, ({ notes }) => notes.refusedNotes.map((n) => n.id)), [temp])

      // Deleting the refused creation removes it here, with no request.
      const removal = mark()
      await withStores(page, ({ notes }, id) => notes.deleteNote(id), temp)
      assert.deepEqual(await withStores(page, ({ notes }) => notes.refusedNotes), [])
      assert.equal(await readStorage(page, cachedNoteKey(temp)), null)
      assert.deepEqual(sent(removal).filter((r) => r.method === 'DELETE'), [])
    } finally {
      await context.close()
    }
  })
})

describe('saves that overtake each other', () => {
  test('save A in flight, save B succeeds, A times out: the service and the page hold B, nothing is queued', async () => {
    const account = addAccount(bed.service)
    const note = bed.service.data.makeNote(account.user.id, { title: 'Raced', content: '<p>start</p>' })
    const { context, page } = await withNoteOpen(account, note)
    try {
      bed.service.when({ method: 'PUT', path: `/api/notes/${note.id}`, times: 1 }).hang()
      const since = mark()
      await withStores(
        page,
        ({ notes }, id) => {
          window.saveA = notes.updateNote(id, { content: '<p>A</p>' })
        },
        note.id,
      )
      await bed.service.waitForRequest({ method: 'PUT' }, { since })
      await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>B</p>' }), note.id)
      await page.clock.runFor(15000)
      await page.evaluate(() => window.saveA)

      const held = async () =>
        readState(page, ({ notes }, id) => [notes.currentNote.content, notes.notes.find((n) => n.id === id)?.content], note.id)
      assert.equal(bed.service.data.notes.get(note.id).content, '<p>B</p>')
      assert.deepEqual(await held(), ['<p>B</p>', '<p>B</p>'])
      assert.deepEqual(await queueOf(page), [])
      assert.equal((await readStorageJson(page, cachedNoteKey(note.id))).content, '<p>B</p>')
      // The next sync sends nothing of A.
      const later = mark()
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      assert.deepEqual(sent(later).filter((r) => r.method === 'PUT'), [])
      assert.equal(bed.service.data.notes.get(note.id).content, '<p>B</p>')
    } finally {
      await context.close()
    }
  })

  test('a read answered after a newer save is ignored', async () => {
    const account = addAccount(bed.service)
    const note = bed.service.data.makeNote(account.user.id, { title: 'Read late', content: '<p>old</p>' })
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      // The read carries the note as it is now (version 1) and finishes only seconds later.
      const stale = JSON.stringify(bed.service.data.publicNote(note))
      bed.service.when({ method: 'GET', path: `/api/notes/${note.id}`, times: 1 }).trickle({ chunks: [stale], intervalMs: 3000, end: true })
      const since = mark()
      await withStores(page, ({ notes }, id) => {
        window.lateRead = notes.fetchNote(id)
      }, note.id)
      await bed.service.waitForRequest({ method: 'GET', path: `/api/notes/${note.id}` }, { since })
      const saved = await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>new</p>' }), note.id)
      assert.equal(saved.version, 2)
      await page.evaluate(() => window.lateRead)
      assert.deepEqual(await readState(page, ({ notes }) => [notes.currentNote.content, notes.currentNote.version]), ['<p>new</p>', 2])
    } finally {
      await context.close()
    }
  })
})

describe('smaller mends', () => {
  test('a list fetch waits for a replay in flight, so it names the note the replay creates', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      await queuedOffline(page, ({ notes }) => notes.createNote({ title: 'Created by the replay', type: 'note' }))
      const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await withStores(page, ({ notes }) => {
        window.replay = notes.syncOfflineMutations()
        window.listed = notes.fetchNotes()
      })
      await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
      // Before the creation, only the replay's own look-up has read the list.
      assert.equal(sent(since).filter((r) => r.method === 'GET' && r.path === '/api/notes').length, 1)
      held.release()
      await page.evaluate(() => Promise.all([window.replay, window.listed]))
      const order = sent(since).map((r) => `${r.method} ${r.path}`)
      assert.deepEqual(order, ['GET /api/notes', 'POST /api/notes', 'GET /api/notes'])
      const listed = await readState(page, ({ notes }) => notes.notes.filter((n) => n.title === 'Created by the replay').map((n) => n.id))
      assert.equal(listed.length, 1)
      assert.doesNotMatch(listed[0], /^temp_/)
    } finally {
      await context.close()
    }
  })

  test('the tags store sends nothing for a note that has not reached the service; a 409 on a note not open leaves the open one', async () => {
    const account = addAccount(bed.service)
    const open = bed.service.data.makeNote(account.user.id, { title: 'Open' })
    const other = bed.service.data.makeNote(account.user.id, { title: 'Other' })
    const { context, page } = await withNoteOpen(account, open)
    try {
      const temp = await queuedOffline(page, ({ notes }) => notes.createNote({ title: 'Local only', type: 'note' }).then((n) => n.id))
      const since = mark()
      const refusals = await withStores(
        page,
        async ({ tags }, id) => {
          const outcomes = []
          for (const call of [() => tags.getNoteTags(id), () => tags.addTagToNote(id, 't1'), () => tags.removeTagFromNote(id, 't1')]) {
            outcomes.push(await call().then(() => 'sent', (error) => error.message))
          }
          return outcomes
        },
        temp,
      )
      assert.deepEqual(refusals, Array(3).fill('This note has not reached the server yet'))
      assert.deepEqual(sent(since), [])

      // The other note changed elsewhere: this page's save of it is stale.
      other.version += 1
      other.title = 'Renamed elsewhere'
      const after = await withStores(
        page,
        async ({ notes }, ids) => {
          await notes.updateNote(ids.other, { title: 'Renamed here' })
          return { open: notes.currentNote.id, listed: notes.notes.find((n) => n.id === ids.other).title }
        },
        { other: other.id },
      )
      assert.deepEqual(after, { open: open.id, listed: 'Renamed elsewhere' })
    } finally {
      await context.close()
    }
  })
})
