// Offline replay, reconnect probe and background sync in the built app against the fake
// service, read from its request log.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { waitForPath } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { goTo, readState, readStorage, readStorageJson, untilState, untilStored, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { stoppedClockApp } from './support/syncApp.mjs'

const bed = sharedTestBed()

const mark = () => bed.service.log.length
const sent = (since) => bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
const queueOf = (page) => readStorageJson(page, StorageKeys.offlineMutations)

describe('replay', () => {
  test('a note created offline reaches the service once after one probe, and its page follows the new id', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      const temp = await withStores(page, ({ notes }) => notes.createNote({ title: 'Written offline', type: 'note' }))
      await goTo(page, `/notes/${temp.id}`)
      await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>typed while offline</p>' }), temp.id)
      assert.match(temp.id, /^temp_/)
      assert.equal(await readState(page, ({ notes }) => notes.offline), true)

      bed.service.setUnreachable(false)
      const since = mark()
      await page.clock.runFor(10000)
      await page.waitForFunction((id) => !window.location.pathname.endsWith(id), temp.id)
      const newId = new URL(page.url()).pathname.split('/').pop()
      await untilStored(page, StorageKeys.offlineMutations, '[]')

      const requests = sent(since)
      assert.equal(requests.filter((r) => r.path === '/api/health').length, 1)
      const posts = requests.filter((r) => r.method === 'POST' && r.path === '/api/notes')
      assert.equal(posts.length, 1)
      assert.equal(posts[0].json.content, '<p>typed while offline</p>')
      assert.ok(requests.findIndex((r) => r.path === '/api/health') < requests.indexOf(posts[0]))
      assert.ok(!requests.some((r) => r.url.includes('temp_')))
      assert.equal(bed.service.data.notes.get(newId).content, '<p>typed while offline</p>')
      assert.equal(await readStorage(page, cachedNoteKey(temp.id)), null)

      // Typing on the page after the replay saves under the service id.
      const afterReplay = mark()
      await withStores(page, ({ notes, router }) => notes.updateNote(router.currentRoute.value.params.id, { content: '<p>and after</p>' }))
      // The page at the new id may still be reading the note; what was written is the one PUT.
      const writes = sent(afterReplay).filter((r) => r.method !== 'GET')
      assert.deepEqual(writes.map((r) => [r.method, r.path]), [['PUT', `/api/notes/${newId}`]])
      assert.equal(bed.service.data.notes.get(newId).content, '<p>and after</p>')
    } finally {
      await context.close()
    }
  })

  test('creations go first, then updates in queue order; a permanent refusal does not stop the rest', async () => {
    const account = addAccount(bed.service)
    const [n1, n2, n3] = ['One', 'Two', 'Three'].map((title) => bed.service.data.makeNote(account.user.id, { title }))
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      const temps = await withStores(
        page,
        async ({ notes }, ids) => {
          const a = await notes.createNote({ title: 'A', type: 'note', content: '<p>a</p>' })
          await notes.updateNote(ids[0], { content: '<p>one, offline</p>' })
          const b = await notes.createNote({ title: 'B', type: 'note', content: '<p>b</p>' })
          await notes.updateNote(ids[1], { content: '<p>two, offline</p>' })
          await notes.updateNote(ids[2], { content: '<p>three, offline</p>' })
          return [a.id, b.id]
        },
        [n1.id, n2.id, n3.id],
      )
      // The service refuses the second note's update for good.
      bed.service.when({ method: 'PUT', path: `/api/notes/${n2.id}`, times: 1 }).fail(404, { error: 'Note not found' })
      bed.service.setUnreachable(false)
      const since = mark()
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())

      const order = sent(since).map((r) => `${r.method} ${r.method === 'POST' ? r.json.title : r.path}`)
      // The list is read once, to look for notes whose creation was answered too late.
      assert.deepEqual(order, ['GET /api/notes', 'POST A', 'POST B', `PUT /api/notes/${n1.id}`, `PUT /api/notes/${n2.id}`, `PUT /api/notes/${n3.id}`])
      assert.deepEqual(await queueOf(page), [])
      assert.equal(n3.content, '<p>three, offline</p>')
      const refused = await readStorageJson(page, cachedNoteKey(n2.id))
      assert.deepEqual([refused.content, refused.syncError], ['<p>two, offline</p>', 'Note not found'])
      assert.equal(await readState(page, ({ notes }) => notes.offline), false)
      assert.ok(temps.every((id) => id.startsWith('temp_')))
    } finally {
      await context.close()
    }
  })

  test('a transient failure stops the creations, not the updates; what was not sent stays queued', async () => {
    const account = addAccount(bed.service)
    const n1 = bed.service.data.makeNote(account.user.id, { title: 'One' })
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      const [a, b] = await withStores(
        page,
        async ({ notes }, id) => {
          const first = await notes.createNote({ title: 'A', type: 'note' })
          const second = await notes.createNote({ title: 'B', type: 'note' })
          await notes.updateNote(id, { content: '<p>one</p>' })
          return [first.id, second.id]
        },
        n1.id,
      )
      bed.service.setUnreachable(false)
      bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).fail(503)
      const since = mark()
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      assert.deepEqual(sent(since).map((r) => `${r.method} ${r.path}`), ['GET /api/notes', 'POST /api/notes', `PUT /api/notes/${n1.id}`])
      assert.deepEqual(await queueOf(page), [
        { action: 'create', noteId: a },
        { action: 'create', noteId: b },
      ])
    } finally {
      await context.close()
    }
  })

  test('triggers that come together send each queued entry exactly once', async () => {
    const account = addAccount(bed.service)
    const n1 = bed.service.data.makeNote(account.user.id, { title: 'One' })
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      await withStores(
        page,
        async ({ notes }, id) => {
          await notes.createNote({ title: 'Once', type: 'note' })
          await notes.updateNote(id, { content: '<p>once</p>' })
        },
        n1.id,
      )
      bed.service.setUnreachable(false)
      const since = mark()
      await withStores(page, async ({ notes }) => {
        window.dispatchEvent(new Event('online'))
        window.__bridgeDeliver('tray-sync', null)
        await Promise.all([notes.syncOfflineMutations(), notes.syncOfflineMutations()])
      })
      await untilStored(page, StorageKeys.offlineMutations, '[]')
      const changes = sent(since).filter((r) => r.method === 'POST' || r.method === 'PUT')
      assert.deepEqual(changes.map((r) => `${r.method} ${r.path}`), ['POST /api/notes', `PUT /api/notes/${n1.id}`])
    } finally {
      await context.close()
    }
  })

  test('a change typed while its creation is on the way is sent after it, by the replay that runs once more', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      const temp = await withStores(page, ({ notes }) => notes.createNote({ title: 'Racing', type: 'note', content: '<p>v1</p>' }))
      bed.service.setUnreachable(false)
      const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await withStores(page, ({ notes }) => {
        window.firstReplay = notes.syncOfflineMutations()
      })
      await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
      await withStores(
        page,
        async ({ notes }, id) => {
          await notes.updateNote(id, { content: '<p>v2</p>' })
          window.secondReplay = notes.syncOfflineMutations()
        },
        temp.id,
      )
      held.release()
      await page.evaluate(() => Promise.all([window.firstReplay, window.secondReplay]))
      const changes = sent(since).filter((r) => r.method === 'POST' || r.method === 'PUT')
      assert.equal(changes.length, 2)
      assert.equal(changes[0].json.content, '<p>v1</p>')
      const newId = changes[1].path.split('/').pop()
      assert.deepEqual(changes[1].json.content, '<p>v2</p>')
      assert.equal(bed.service.data.notes.get(newId).content, '<p>v2</p>')
      assert.deepEqual(await queueOf(page), [])
    } finally {
      await context.close()
    }
  })

  test('a note created offline inside a notebook created offline arrives under the notebook\'s service id', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      const ids = await withStores(page, async ({ notes }) => {
        const folder = await notes.createNote({ title: 'Offline notebook', type: 'folder' })
        const child = await notes.createNote({ title: 'Offline child', type: 'note', parent_id: folder.id })
        return { folder: folder.id, child: child.id }
      })
      bed.service.setUnreachable(false)
      const since = mark()
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      const service = bed.service.notesOf(account.email)
      const folder = service.find((n) => n.title === 'Offline notebook')
      const child = service.find((n) => n.title === 'Offline child')
      assert.equal(child.parent_id, folder.id)
      assert.ok(!sent(since).some((r) => r.body.includes('temp_') || r.url.includes('temp_')))
      const listed = await readState(page, ({ notes }, id) => notes.notes.find((n) => n.title === 'Offline child')?.parent_id, ids.child)
      assert.equal(listed, folder.id)
    } finally {
      await context.close()
    }
  })

  test('a replay in flight when another account signs in sends none of the first account\'s changes with the new session', async () => {
    const first = addAccount(bed.service)
    const second = addAccount(bed.service)
    const n1 = bed.service.data.makeNote(first.user.id, { title: 'First\'s note' })
    const { context, page } = await stoppedClockApp(bed, first)
    try {
      bed.service.setUnreachable(true)
      await withStores(
        page,
        async ({ notes }, id) => {
          await notes.createNote({ title: 'First, offline', type: 'note' })
          await notes.updateNote(id, { content: '<p>first, offline</p>' })
        },
        n1.id,
      )
      bed.service.setUnreachable(false)
      const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await withStores(page, ({ notes }) => {
        window.replay = notes.syncOfflineMutations()
      })
      await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
      await withStores(page, ({ auth }) => auth.logout())
      await withStores(page, ({ auth }, credentials) => {
        window.signIn = auth.login(credentials)
      }, { email: second.email, password: second.password })
      held.release()
      await page.evaluate(() => Promise.all([window.replay, window.signIn]))
      await page.goto(bed.appUrl + '/')
      await page.waitForFunction(() => window.__bridge?.listeners.some((l) => l.event === 'tray-sync'))
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())

      const secondToken = await readStorage(page, StorageKeys.accessToken)
      const withSecond = sent(since).filter((r) => r.headers.authorization === `Bearer ${secondToken}`)
      assert.ok(!withSecond.some((r) => r.url.includes(n1.id) || r.body.includes('First')))
      assert.equal(bed.service.data.notes.get(n1.id).content, '')
      assert.equal(bed.service.notesOf(second.email).filter((n) => n.title.startsWith('First')).length, 0)
      assert.deepEqual((await queueOf(page)) ?? [], [])
    } finally {
      await context.close()
    }
  })
})

describe('reconnect probe', () => {
  test('text the full disk could not take goes to the service once the probe finds it again, with no key pressed', async () => {
    const account = addAccount(bed.service)
    const note = bed.service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
    const { context, page } = await stoppedClockApp(bed, account, `/notes/${note.id}`)
    try {
      const editor = page.locator('.note-editor .ProseMirror')
      await editor.waitFor()
      const full = { state: 'full', folder: '/data/webview', reason: 'No space left on device (0 KiB free)', sinceStart: false }
      await page.evaluate((health) => {
        window.__bridge.answers['plugin:page-storage|status'] = health
        window.__bridgeDeliver('page-storage', health)
      }, full)
      bed.service.setUnreachable(true)
      await editor.click()
      await page.keyboard.press('Control+End')
      await page.keyboard.type(' held')
      await page.clock.runFor(2000)
      await page.locator('.save-badge', { hasText: 'Not saved: the disk is full.' }).waitFor()
      assert.equal(await readState(page, ({ notes }) => notes.offline), true)

      bed.service.setUnreachable(false)
      const since = mark()
      await page.clock.runFor(10000)
      await page.locator('.save-badge', { hasText: /^\s*Saved\s*$/ }).waitFor()
      const puts = sent(since).filter((r) => r.method === 'PUT' && r.path === `/api/notes/${note.id}`)
      assert.deepEqual(
        puts.map((r) => r.json.content),
        ['<p>start held</p>'],
      )
      assert.equal(bed.service.data.notes.get(note.id).content, '<p>start held</p>')
    } finally {
      bed.service.setUnreachable(false)
      await context.close()
    }
  })

  test('the banner follows the probe; the first probe comes 10 s after going offline', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    const banner = page.locator('.main-area')
    try {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }) => notes.fetchNotes())
      await banner.getByText('You are offline — viewing cached data').waitFor()
      bed.service.setUnreachable(false)
      const held = bed.service.when({ path: '/api/health', times: 1 }).hang()
      const since = mark()
      await page.clock.runFor(9999)
      assert.equal(sent(since).length, 0)
      await page.clock.runFor(1)
      await banner.getByText('Trying to reconnect…').waitFor()
      held.release()
      await banner.getByText('Reconnected to server').waitFor()
      await page.clock.runFor(3000)
      await page.locator('.reconnected-banner').waitFor({ state: 'detached' })
    } finally {
      await context.close()
    }
  })

  test('a probe answered 503 is a failure; the next one comes 10 s later', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }) => notes.fetchNotes())
      bed.service.setUnreachable(false)
      bed.service.when({ path: '/api/health', times: 1 }).fail(503)
      const since = mark()
      await page.clock.runFor(10000)
      await bed.service.waitForRequest({ path: '/api/health' }, { since })
      await untilState(page, ({ notes }) => !notes.reconnecting)
      assert.equal(await readState(page, ({ notes }) => notes.offline), true)
      await page.clock.runFor(10000)
      await untilState(page, ({ notes }) => !notes.offline)
      assert.equal(sent(since).filter((r) => r.path === '/api/health').length, 2)
    } finally {
      await context.close()
    }
  })

  test('behind a captive portal no probe says "Reconnected"; the queue is delivered once after the portal goes', async () => {
    const account = addAccount(bed.service)
    const kept = bed.service.data.makeNote(account.user.id, { title: 'Kept', content: '<p>before</p>' })
    const { context, page } = await stoppedClockApp(bed, account)
    const banner = page.locator('.main-area')
    const notesStore = () => readState(page, ({ notes }) => ({ offline: notes.offline, reconnecting: notes.reconnecting, reconnected: notes.reconnected }))
    // The portal answers every request, preflights too, with its sign-in page.
    const portal = bed.service
      .when({ path: '*', includePreflight: true })
      .respond({ status: 200, body: '<!DOCTYPE html><html><body><form>Sign in to the hotel network</form></body></html>', contentType: 'text/html' })
    try {
      const made = await withStores(
        page,
        async ({ notes }, id) => {
          const note = await notes.createNote({ title: 'Behind the portal', type: 'note', content: '<p>new</p>' })
          await notes.updateNote(id, { content: '<p>edited behind the portal</p>' })
          return note
        },
        kept.id,
      )
      assert.match(made.id, /^temp_/)
      assert.deepEqual(await queueOf(page), [
        { action: 'create', noteId: made.id },
        { action: 'update', noteId: kept.id, version: kept.version },
      ])
      await banner.getByText('You are offline — viewing cached data').waitFor()

      for (let probe = 1; probe <= 3; probe += 1) {
        const since = mark()
        await page.clock.runFor(10000)
        await bed.service.waitForRequest({ path: '/api/health' }, { since })
        await untilState(page, ({ notes }) => !notes.reconnecting)
        assert.deepEqual(await notesStore(), { offline: true, reconnecting: false, reconnected: false }, `probe ${probe}`)
        assert.equal(await banner.getByText('Reconnected to server').count(), 0)
      }

      portal.remove()
      const since = mark()
      await page.clock.runFor(10000)
      await banner.getByText('Reconnected to server').waitFor()
      await page.clock.runFor(3000)
      await untilStored(page, StorageKeys.offlineMutations, '[]')
      const writes = sent(since).filter((r) => r.method === 'POST' || r.method === 'PUT')
      assert.deepEqual(
        writes.map((r) => `${r.method} ${r.path}`),
        ['POST /api/notes', `PUT /api/notes/${kept.id}`],
      )
      assert.equal(writes[0].json.title, 'Behind the portal')
      assert.equal(bed.service.data.notes.get(kept.id).content, '<p>edited behind the portal</p>')
    } finally {
      portal.remove()
      await context.close()
    }
  })

  test('signing out stops the probe and the tray-sync listener', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }) => notes.fetchNotes())
      await withStores(page, ({ auth }) => auth.logout())
      await waitForPath(page, '/login')
      bed.service.setUnreachable(false)
      const since = mark()
      await page.clock.runFor(30000)
      assert.equal(sent(since).filter((r) => r.path === '/api/health').length, 0)
      // The page's one listener left is the storage watch's, which lives as long as the page.
      assert.deepEqual(await page.evaluate(() => window.__bridge.listeners.map((l) => l.event)), ['page-storage'])
    } finally {
      await context.close()
    }
  })
})

describe('background sync', () => {
  test('tray-sync runs one sync; another during it is dropped; only a sync that reached the service counts', async () => {
    const account = addAccount(bed.service)
    const open = bed.service.data.makeNote(account.user.id, { title: 'Open note' })
    const { context, page } = await stoppedClockApp(bed, account, `/notes/${open.id}`)
    const lastSync = () => page.locator('.sync-btn').getAttribute('title')
    try {
      const listen = await page.evaluate(() => window.__bridge.calls.filter((c) => c.key === 'listen'))
      assert.deepEqual(listen, [
        { key: 'listen', args: { event: 'page-storage' } },
        { key: 'listen', args: { event: 'tray-sync' } },
      ])

      bed.service.setUnreachable(true)
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
      await page.waitForFunction(() => !document.querySelector('.sync-btn.syncing'))
      assert.equal(await lastSync(), 'Sync now')

      bed.service.setUnreachable(false)
      const held = bed.service.when({ method: 'GET', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', {}))
      await bed.service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since })
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', {}))
      held.release()
      await page.waitForFunction(() => document.querySelector('.sync-btn').title.startsWith('Last synced'))
      const requests = sent(since).map((r) => `${r.method} ${r.path}`)
      assert.deepEqual(requests.sort(), ['GET /api/notes', `GET /api/notes/${open.id}`, 'GET /api/tags'].sort())
    } finally {
      await context.close()
    }
  })

  test('the background sync runs every 60 s, and leaves the open note alone while it has queued changes', async () => {
    const account = addAccount(bed.service)
    const open = bed.service.data.makeNote(account.user.id, { title: 'Open note' })
    const { context, page } = await stoppedClockApp(bed, account, `/notes/${open.id}`)
    try {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>pending</p>' }), open.id)
      bed.service.setUnreachable(false)
      // The service answers again but keeps failing the update, so it stays queued.
      bed.service.when({ method: 'PUT' }).fail(503)
      const since = mark()
      await page.clock.runFor(59999)
      assert.equal(await page.locator('.sync-btn').getAttribute('title'), 'Sync now')
      await page.clock.runFor(1)
      await page.waitForFunction(() => document.querySelector('.sync-btn').title.startsWith('Last synced'))
      const requests = sent(since)
      assert.ok(requests.some((r) => r.method === 'GET' && r.path === '/api/tags'))
      assert.equal(requests.filter((r) => r.method === 'GET' && r.path === `/api/notes/${open.id}`).length, 0)
      assert.deepEqual(await queueOf(page), [{ action: 'update', noteId: open.id, version: open.version }])
      assert.equal(await readState(page, ({ notes }) => notes.currentNote.content), '<p>pending</p>')
    } finally {
      await context.close()
    }
  })
})
