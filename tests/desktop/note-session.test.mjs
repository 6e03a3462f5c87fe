// The note page inside the real program when the session or the note changes under it: a
// session revoked while a save is on its way keeps the words for the account that typed them;
// a conflict after another device's rename shows that rename in the title field; and a save
// after a suspend, into a body the other device rewrote, keeps both texts on the service.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { openNote, typeAtEnd, waitForQueueSent } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { verifyAccessToken } from '../fake-notes-service/tokens.mjs'
import { formatDateTime } from '../../frontend/core/dateFormat.js'
import { addAccount } from '../support/accounts.mjs'
import { changeOnOtherDevice, isFromOtherDevice } from '../support/otherDevice.mjs'
import { storedQueue, withStores } from '../support/stores.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const timeout = 30000
const path = (page) => page.evaluate(() => location.pathname)

async function signInOnPage(main, account) {
  await main.waitForFunction(() => location.pathname === '/login', null, { timeout })
  await main.getByLabel('Server URL').fill(service.url)
  await main.getByLabel('Email').fill(account.email)
  await main.getByLabel('Password', { exact: true }).fill(account.password)
  await main.getByRole('button', { name: 'Sign In' }).click()
  await main.waitForFunction(() => location.pathname === '/', null, { timeout })
}

/** The account whose access token a logged request carried, expired or not. */
const senderOf = (request) => verifyAccessToken(/^Bearer (.+)$/.exec(request.headers.authorization ?? '')?.[1] ?? '')?.sub ?? null

test('a session revoked while a save is on its way: the words reach the service once, after the same account signs in again', async () => {
  const owner = addAccount(service)
  const other = addAccount(service)
  const note = service.data.makeNote(owner.user.id, { title: 'Plan', content: '<p>start</p>' })
  const home = makeHome()
  const app = await launch({ home })
  try {
    await signInMain(app.main, service, owner)
    await openNote(app.main, note)
    // The save leaves after the pause and is held until the session is gone at the service:
    // then it answers 401, and so does the refresh it starts.
    const held = service.when({ method: 'PUT', path: `/api/notes/${note.id}`, times: 1 }).hang()
    const since = service.log.length
    await typeAtEnd(app.main, ' one two')
    await service.waitForRequest({ method: 'PUT', path: `/api/notes/${note.id}` }, { since, timeoutMs: timeout })
    service.expireAccessTokens()
    service.revokeRefreshTokens()
    held.release()
    await service.waitForRequest({ method: 'POST', path: '/api/auth/refresh' }, { since, timeoutMs: timeout })
    await app.main.waitForFunction(() => location.pathname === '/login', null, { timeout })
    assert.equal(service.data.notes.get(note.id).content, '<p>start</p>')

    // Another account signs in on this device first: nothing of the words goes with its session.
    const switched = service.log.length
    await signInOnPage(app.main, other)
    await withStores(app.main, ({ notes }) => notes.syncOfflineMutations())
    assert.deepEqual(await storedQueue(app.main), [])
    assert.ok(!service.log.slice(switched).some((r) => r.body.includes('one two')))
    await withStores(app.main, ({ auth }) => auth.logout())

    const again = service.log.length
    await signInOnPage(app.main, owner)
    const delivered = () => service.log.slice(again).filter((r) => r.method === 'PUT' && r.body.includes('one two'))
    await waitFor(() => delivered().length > 0, 'the kept save', timeout)
    await waitForQueueSent(app.main, timeout)
    assert.equal(delivered().length, 1)
    assert.equal(service.data.notes.get(note.id).content, '<p>start one two</p>')
    const carrying = service.log.slice(since).filter((r) => r.body.includes('one two'))
    assert.deepEqual([...new Set(carrying.map(senderOf))], [owner.user.id])
    assert.equal(await path(app.main), '/')
    await openNote(app.main, note)
    await app.main.waitForFunction(() => document.querySelector('.note-editor .ProseMirror')?.textContent === 'start one two', null, { timeout })
  } finally {
    await app.close()
    home.remove()
  }
})

test('a save answered 409 after another device renamed the note shows that rename; after a suspend, a body rewritten elsewhere is kept as a copy', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  const home = makeHome()
  const app = await launch({ home })
  try {
    await signInMain(app.main, service, account)
    await openNote(app.main, note)
    Object.assign(service.data.notes.get(note.id), { title: 'Their title', version: 2 })
    const since = service.log.length
    await typeAtEnd(app.main, ' mine')
    const puts = () => service.log.slice(since).filter((r) => r.method === 'PUT' && r.path === `/api/notes/${note.id}`)
    await waitFor(() => puts().length === 2, 'the save sent again after the conflict', timeout)
    assert.deepEqual(puts().map((r) => r.json.version), [1, 2])
    await app.main.waitForFunction(() => document.querySelector('textarea.note-title')?.value === 'Their title', null, { timeout })
    const stored = service.data.notes.get(note.id)
    assert.deepEqual([stored.title, stored.content], ['Their title', '<p>start mine</p>'])
    assert.equal(await app.main.locator('.note-editor .ProseMirror').textContent(), 'start mine')

    // The laptop sleeps with a word not yet saved; meanwhile the phone rewrites the body and the
    // access token runs out. Woken, the save goes: PUT 401, refresh, PUT 409, GET, the copy, PUT 200.
    const suspended = service.log.length
    const held = service.when({ method: 'PUT', path: `/api/notes/${note.id}`, times: 1 }).hang()
    await typeAtEnd(app.main, ' laptop')
    await service.waitForRequest({ method: 'PUT', path: `/api/notes/${note.id}` }, { since: suspended, timeoutMs: timeout })
    const phone = await changeOnOtherDevice(service, account, note.id, { content: '<p>the phone\'s paragraph</p>' })
    service.expireAccessTokens()
    held.release({ status: 401, body: { error: 'Token expired' } })
    const banner = app.main.locator('.conflict-banner')
    await banner.waitFor({ timeout })
    await waitFor(() => service.data.notes.get(note.id).content === '<p>start mine laptop</p>', 'the laptop\'s text saved', timeout)
    const saveSteps = (r) => r.path === `/api/notes/${note.id}` || r.path === '/api/auth/refresh' || (r.method === 'POST' && r.path === '/api/notes')
    const fromLaptop = service.log.slice(suspended).filter((r) => r.method !== 'OPTIONS' && !isFromOtherDevice(r) && saveSteps(r))
    assert.deepEqual(
      fromLaptop.map((r) => `${r.method} ${r.path} ${r.status}`),
      [
        `PUT /api/notes/${note.id} 401`,
        'POST /api/auth/refresh 200',
        `PUT /api/notes/${note.id} 409`,
        `GET /api/notes/${note.id} 200`,
        'POST /api/notes 201',
        `PUT /api/notes/${note.id} 200`,
      ],
    )
    const copies = service.data.notesOf(account.user.id).filter((n) => n.title.startsWith('Their title (conflict, '))
    assert.deepEqual(copies.map((n) => n.content), ['<p>the phone\'s paragraph</p>'])
    assert.equal(copies[0].title, `Their title (conflict, ${formatDateTime(phone.updated_at)})`)
    assert.equal((await banner.innerText()).trim(), `This note was also changed elsewhere. The other version is kept as "${copies[0].title}".`)
    await banner.getByRole('link', { name: copies[0].title }).click()
    await app.main.waitForFunction(() => document.querySelector('.note-editor .ProseMirror')?.textContent === "the phone's paragraph", null, { timeout })
  } finally {
    await app.close()
    home.remove()
  }
})
