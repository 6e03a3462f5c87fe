// The note page inside the real program when the session or the note changes under it: a
// session revoked while a save is on its way keeps the words for the account that typed them,
// and a conflict after another device's rename shows that rename in the title field.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { openNote, typeAtEnd, waitForQueueSent } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { verifyAccessToken } from '../fake-notes-service/tokens.mjs'
import { addAccount } from '../support/accounts.mjs'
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

test('a save answered 409 after another device renamed the note: the title field shows that rename', async () => {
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
  } finally {
    await app.close()
    home.remove()
  }
})
