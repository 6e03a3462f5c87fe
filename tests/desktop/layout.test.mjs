// The main layout in the real program: Ctrl+N typed on the X display creates and opens a note,
// and after a sign-out and a sign-in the tray's "Sync Now" syncs exactly once.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { launch } from './support/harness.mjs'
import { signInMain } from './support/settings.mjs'
import { startTrayHost, trayIconCenter, chooseTrayMenuItem } from './support/tray.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { withStores } from '../support/stores.mjs'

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

/** The program with `account` signed in and the layout shown, its first list fetched. */
async function signedInProgram(account) {
  const app = await launch()
  const listed = service.waitForRequest({ method: 'GET', path: '/api/notes' }, { timeoutMs: 20000 })
  await signInMain(app.main, service, account)
  await app.main.locator('.velnor-layout .notes-area').waitFor()
  await listed
  return app
}

const listRequests = (since) => service.log.slice(since).filter((r) => r.method === 'GET' && r.path === '/api/notes')

test('Ctrl+N on the keyboard creates a note at the root and opens it', async () => {
  const account = addAccount(service)
  const app = await signedInProgram(account)
  try {
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$']).toString().trim().split('\n')[0]
    execFileSync('xdotool', ['windowfocus', '--sync', window])
    const since = service.log.length
    execFileSync('xdotool', ['key', '--window', window, 'ctrl+n'])
    await app.main.waitForFunction(() => /^\/notes\/[^/]+$/.test(location.pathname), null, { timeout: 15000 })
    const posts = service.log.slice(since).filter((r) => r.method === 'POST')
    assert.deepEqual(posts.map((r) => [r.path, r.json]), [['/api/notes', { title: '', type: 'note' }]])
    const id = await app.main.evaluate(() => location.pathname.split('/').pop())
    assert.equal(service.data.notes.get(id)?.user_id, account.user.id)
    await app.main.locator(`.note-row.active[data-note-id="${id}"]`).first().waitFor()
  } finally {
    await app.close()
  }
})

test('after a sign-out and a sign-in, one "Sync Now" from the tray gives one list request', async () => {
  const account = addAccount(service)
  const app = await signedInProgram(account)
  try {
    await withStores(app.main, ({ auth }) => auth.logout())
    await app.main.waitForFunction(() => location.pathname === '/login')
    const listed = service.waitForRequest({ method: 'GET', path: '/api/notes' }, { timeoutMs: 20000 })
    await withStores(app.main, async ({ auth, router }, credentials) => {
      await auth.login(credentials)
      await router.push('/')
    }, { email: account.email, password: account.password })
    await app.main.locator('.velnor-layout').waitFor()
    await listed
    // The layout asks the host to listen when it mounts; a tray event before the host has taken
    // that would be missed. The host takes a page's calls in order, so once a listener asked for
    // here is in, the layout's is too.
    await app.main.waitForFunction(() => !document.querySelector('.notes-area .tree-loading'))
    await app.main.evaluate(() => window.nativeBridge.listen('tray-sync', () => {}).then(() => true))

    const since = service.log.length
    await chooseTrayMenuItem(await trayIconCenter(), 3)
    await service.waitForRequest({ method: 'GET', path: '/api/tags' }, { since, timeoutMs: 15000 })
    // Long enough for a second listener's sync to have shown up.
    await new Promise((resolve) => setTimeout(resolve, 1500))
    assert.equal(listRequests(since).length, 1)
  } finally {
    await app.close()
  }
})
