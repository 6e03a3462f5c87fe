// The session in the built app: sign-in kept across a reload, renewal before expiry, sign-out,
// and the route guard.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { addAccount } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { readStorage, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

async function appPage(path = '/', storage = {}) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, { [StorageKeys.serverUrl]: bed.service.url, ...storage })
  await page.goto(bed.appUrl + path)
  await page.waitForFunction(() => document.getElementById('app')?.__vue_app__)
  return { context, page }
}

// The router's route once its first navigation has ended: until its guard has read the stored
// session, the address already names the page while the router still stands at its start.
const currentPath = (page) =>
  withStores(page, async ({ router }) => {
    await router.isReady()
    return router.currentRoute.value.fullPath
  })

async function settledPath(page, expected) {
  await page.waitForFunction((path) => window.location.pathname === path, expected)
  return currentPath(page)
}

async function signIn(page, account) {
  await withStores(page, ({ auth }, credentials) => auth.login(credentials), { email: account.email, password: account.password })
}

describe('session', () => {
  test('a signed-in user stays signed in across a reload', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await appPage('/login')
    try {
      await signIn(page, account)
      assert.match(await readStorage(page, StorageKeys.accessToken), /^[\w-]+\.[\w-]+\.[\w-]+$/)
      assert.equal(JSON.parse(await readStorage(page, StorageKeys.user)).email, account.email)
      await page.goto(bed.appUrl + '/settings')
      assert.equal(await settledPath(page, '/settings'), '/settings')
      assert.equal(await withStores(page, ({ auth }) => auth.isAuthenticated), true)
    } finally {
      await context.close()
    }
  })

  test('the access token is renewed two minutes before it expires', async () => {
    bed.service.data.accessTokenTtlSeconds = 600
    const account = addAccount(bed.service)
    const { context, page } = await appPage('/login')
    try {
      await page.clock.install()
      await page.clock.pauseAt(new Date(Date.now() + 1000))
      await signIn(page, account)
      const oldToken = await readStorage(page, StorageKeys.accessToken)
      const since = bed.service.log.length
      await page.clock.runFor(8 * 60000 - 10000)
      assert.equal(bed.service.requests({ path: '/api/auth/refresh' }).filter((r) => bed.service.log.indexOf(r) >= since).length, 0)
      // Just past the renewal: any further and the refresh's own 5 s limit would abort it.
      await page.clock.runFor(11000)
      await bed.service.waitForRequest({ path: '/api/auth/refresh' }, { since })
      await page.waitForFunction(([key, token]) => localStorage.getItem(key) !== token, [StorageKeys.accessToken, oldToken])
    } finally {
      bed.service.data.accessTokenTtlSeconds = 3600
      await context.close()
    }
  })

  test('signing out clears the three session keys, keeps the caches and shows /login', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await appPage('/login')
    try {
      await signIn(page, account)
      await page.goto(bed.appUrl + '/')
      await settledPath(page, '/')
      await page.waitForFunction((key) => localStorage.getItem(key) !== null, StorageKeys.cachedNotes)
      await withStores(page, ({ auth }) => auth.logout())
      assert.equal(await settledPath(page, '/login'), '/login')
      for (const key of [StorageKeys.accessToken, StorageKeys.refreshToken, StorageKeys.user]) assert.equal(await readStorage(page, key), null, key)
      assert.notEqual(await readStorage(page, StorageKeys.cachedNotes), null)
    } finally {
      await context.close()
    }
  })
})

describe('route guard', () => {
  test('a signed-out start of a protected route lands on /login', async () => {
    const { context, page } = await appPage('/notes/some-note')
    try {
      assert.equal(await settledPath(page, '/login'), '/login')
      assert.equal(await page.evaluate(() => document.documentElement.classList.contains('dark')), true)
    } finally {
      await context.close()
    }
  })

  test('an expired stored token whose renewal is refused leads to /login after the refresh', async () => {
    const expired = `e30.${Buffer.from(JSON.stringify({ exp: Math.floor(Date.now() / 1000) - 60 })).toString('base64url')}.x`
    const since = bed.service.log.length
    const { context, page } = await appPage('/trash', { [StorageKeys.accessToken]: expired, [StorageKeys.refreshToken]: 'unknown', [StorageKeys.user]: '{"id":"u"}' })
    try {
      assert.equal(await settledPath(page, '/login'), '/login')
      assert.equal(bed.service.log.slice(since).filter((r) => r.path === '/api/auth/refresh' && r.method === 'POST').length, 1)
      assert.equal(await readStorage(page, StorageKeys.accessToken), null)
    } finally {
      await context.close()
    }
  })

  for (const path of ['/public/abc', '/quick-note']) {
    test(`${path} opens without a session and without a refresh`, async () => {
      const since = bed.service.log.length
      const { context, page } = await appPage(path, { [StorageKeys.accessToken]: 'stale', [StorageKeys.refreshToken]: 'r' })
      try {
        assert.equal(await settledPath(page, path), path)
        assert.equal(bed.service.log.slice(since).filter((r) => r.path === '/api/auth/refresh').length, 0)
      } finally {
        await context.close()
      }
    })
  }
})
