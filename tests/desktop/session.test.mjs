// The front end's start-up inside the real program: the sign-in guard, a sign-in against
// the fake notes service from the app origin, and the session kept across a restart.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome } from './support/harness.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { readStorage } from '../support/stores.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const path = (page) => page.evaluate(() => location.pathname)

async function waitForPath(page, wanted) {
  await page.waitForFunction((p) => location.pathname === p, wanted, { timeout: 15000 })
}

test('a signed-out start lands on the sign-in page; a sign-in survives a restart', async () => {
  const home = makeHome()
  const account = addAccount(service)
  try {
    const first = await launch({ home })
    try {
      await waitForPath(first.main, '/login')
      await first.main.getByLabel('Server URL').fill(service.url)
      await first.main.getByLabel('Email').fill(account.email)
      await first.main.getByLabel('Password', { exact: true }).fill(account.password)
      await first.main.getByRole('button', { name: 'Sign In' }).click()
      await waitForPath(first.main, '/')
      const origins = service.requests({ path: '/api/auth/login' }).map((r) => r.headers.origin)
      assert.deepEqual(origins, ['velnor://app'])
    } finally {
      await first.close()
    }

    const second = await launch({ home })
    try {
      await second.main.waitForFunction(() => location.pathname !== '/index.html', null, { timeout: 15000 })
      assert.equal(await path(second.main), '/')
      assert.ok(await readStorage(second.main, StorageKeys.accessToken))
    } finally {
      await second.close()
    }
  } finally {
    home.remove()
  }
})
