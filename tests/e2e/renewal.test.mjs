// The session's renewal in the built app against a service whose access tokens live 60 s, with
// the page's clock far off the service's: the renewals stay few, the requests are answered and
// the user stays signed in. The page's clock is stopped and moved two minutes, a second at a time,
// the service's token clock with it, each step waiting for the page's requests to be answered in
// real time.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { untilState, withStores } from '../support/stores.mjs'
import { preparedPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed({ service: { accessTokenTtlSeconds: 60 } })

const SECOND = 1000
const HOUR = 3600 * SECOND
const DAY = 24 * HOUR
const WATCHED_MS = 120 * SECOND
const MOST_RENEWALS = 5

/** Counts the page's requests to the service that have not been answered yet. */
function requestsInFlight(page) {
  const open = new Set()
  const ours = (request) => request.url().startsWith(bed.service.url)
  page.on('request', (request) => ours(request) && open.add(request))
  page.on('requestfinished', (request) => open.delete(request))
  page.on('requestfailed', (request) => open.delete(request))
  return () => open.size
}

/**
 * Moves the stopped page clock and the service's token clock on by `ms`, a second at a time.
 * Between steps the requests that a step started are answered in real time, so that no request's
 * own time limit runs out while the service is still answering it.
 */
async function runClock(page, inFlight, ms) {
  for (let ran = 0; ran < ms; ran += SECOND) {
    bed.service.data.tokenClockOffsetMs += SECOND
    await page.clock.runFor(SECOND)
    // A request that an answer starts (the repetition after a 401) shows up a moment later.
    do {
      while (inFlight() > 0) await new Promise((resolve) => setTimeout(resolve, 5))
      await new Promise((resolve) => setTimeout(resolve, 10))
    } while (inFlight() > 0)
  }
}

/** A page of the app at `path`, its clock stopped `skew` off the service's. */
async function clockedPage(skew, storage, path) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, { [StorageKeys.serverUrl]: bed.service.url, ...storage })
  const start = Date.now() + skew
  await page.clock.install({ time: start })
  await page.clock.pauseAt(start + SECOND)
  const inFlight = requestsInFlight(page)
  await page.goto(bed.appUrl + path)
  await page.waitForFunction(() => document.getElementById('app')?.__vue_app__)
  return { context, page, inFlight }
}

async function signedInBySignIn(account, skew) {
  const opened = await clockedPage(skew, {}, '/login')
  await withStores(opened.page, ({ auth }, credentials) => auth.login(credentials), { email: account.email, password: account.password })
  await withStores(opened.page, ({ router }) => router.push('/'))
  return opened
}

const signedInFromStorage = (account, skew) => clockedPage(skew, sessionStorageFor(bed.service, account), '/')

// `lapses`: the page's clock sees the token live an hour longer than it does, so that a request
// meets its end and the client's refresh after the 401 renews it.
const cases = [
  { name: 'signed in with the clock a day ahead', skew: DAY, start: signedInBySignIn },
  { name: 'signed in with the clock an hour behind', skew: -HOUR, start: signedInBySignIn },
  { name: 'signed in with the clock right', skew: 0, start: signedInBySignIn },
  { name: 'a stored session started with the clock a day ahead', skew: DAY, start: signedInFromStorage },
  { name: 'a stored session started with the clock an hour behind', skew: -HOUR, start: signedInFromStorage, lapses: true },
  { name: 'signed in with the clock a day ahead, tokens without iat', skew: DAY, start: signedInBySignIn, iat: false },
  { name: 'signed in with the clock an hour behind, tokens without iat', skew: -HOUR, start: signedInBySignIn, iat: false, lapses: true },
]

describe('renewal of 60-second tokens', () => {
  for (const { name, skew, start, iat = true, lapses = false } of cases) {
    test(`${name}: at most ${MOST_RENEWALS} renewals in two minutes, still signed in and answered`, async (t) => {
      bed.service.data.accessTokenIat = iat
      const account = addAccount(bed.service)
      const since = bed.service.log.length
      const { context, page, inFlight } = await start(account, skew)
      try {
        await untilState(page, ({ notes }) => !notes.listLoading && !notes.offline, undefined, { polling: 50 })
        await runClock(page, inFlight, WATCHED_MS)

        const sent = bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
        const renewals = sent.filter((entry) => entry.method === 'POST' && entry.path === '/api/auth/refresh')
        const refused = sent.filter((entry) => entry.status === 401)
        t.diagnostic(`${renewals.length} renewals, ${refused.length} requests answered 401, ${sent.length} requests in all`)
        assert.ok(renewals.length <= MOST_RENEWALS, `${renewals.length} renewals`)
        assert.ok(renewals.every((entry) => entry.status === 200), 'every renewal accepted')
        if (lapses) assert.ok(refused.length > 0, 'the token lapsed and a 401 renewed it')
        else assert.deepEqual(refused, [], 'no token lapsed')

        // Both timed syncs reached the service, and a request made now is answered.
        const syncs = sent.filter((entry) => entry.method === 'GET' && entry.path === '/api/notes' && entry.status === 200)
        assert.ok(syncs.length >= 3, `${syncs.length} note lists answered`)
        assert.equal(await withStores(page, ({ notes }) => notes.fetchNotes()), true)
        assert.equal(bed.service.requests({ method: 'GET', path: '/api/notes' }).at(-1).status, 200)
        assert.equal(await withStores(page, ({ auth }) => auth.isAuthenticated), true)
        assert.equal(await withStores(page, ({ router }) => router.currentRoute.value.fullPath), '/')
      } finally {
        bed.service.data.tokenClockOffsetMs = 0
        bed.service.data.accessTokenIat = true
        await context.close()
      }
    })
  }
})
