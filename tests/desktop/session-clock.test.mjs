// The real program with its clock a day ahead of the notes service's, and an hour behind it
// (libfaketime), signed in against a service whose access tokens live 60 s: over two minutes of
// real time the session renews a few times, no more, its requests are answered and the user
// stays signed in.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync } from 'node:fs'
import { launch, makeHome } from './support/harness.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { withStores } from '../support/stores.mjs'

const FAKETIME_LIBRARY = '/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1'
const WATCHED_MS = 120000
const MOST_RENEWALS = 5
const HOUR = 3600000

// The program's wall clock `offset` off the real one. Its monotonic clock stays real: the engine's
// timers run on it, and faking it makes the idle program spin.
const clockOffBy = (offset) => ({
  LD_PRELOAD: FAKETIME_LIBRARY,
  FAKETIME: offset,
  FAKETIME_DONT_FAKE_MONOTONIC: '1',
  FAKETIME_FORCE_MONOTONIC_FIX: '0',
})

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

/**
 * Signs a program whose clock is `offset` off in to a service of its own, watches it for two
 * minutes, and reports.
 */
async function watchedSession(offset) {
  const service = await startFakeNotesService({ accessTokenTtlSeconds: 60 })
  const home = makeHome()
  try {
    const account = addAccount(service)
    const app = await launch({ home, env: clockOffBy(offset) })
    try {
      const { main } = app
      const skew = (await main.evaluate(() => Date.now())) - Date.now()
      const since = service.log.length
      await signInMain(main, service, account)
      await sleep(WATCHED_MS)
      const sent = service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
      return {
        skew,
        sent,
        renewals: sent.filter((entry) => entry.method === 'POST' && entry.path === '/api/auth/refresh'),
        listed: await withStores(main, ({ notes }) => notes.fetchNotes()),
        signedIn: await withStores(main, ({ auth }) => auth.isAuthenticated),
        path: await main.evaluate(() => location.pathname),
      }
    } finally {
      await app.close()
    }
  } finally {
    await service.close()
    home.remove()
  }
}

test(`with 60-second tokens and the clock a day ahead or an hour behind: at most ${MOST_RENEWALS} renewals in two minutes`, async (t) => {
  assert.ok(existsSync(FAKETIME_LIBRARY), `${FAKETIME_LIBRARY} is missing: tools/install-deps.sh installs faketime`)
  // Side by side: each watch takes two minutes of real time.
  const [ahead, behind] = await Promise.all([watchedSession('+1d'), watchedSession('-1h')])
  for (const [name, run, expectedSkew] of [
    ['a day ahead', ahead, 24 * HOUR],
    ['an hour behind', behind, -HOUR],
  ]) {
    const refused = run.sent.filter((entry) => entry.status === 401).length
    t.diagnostic(`clock ${name}: ${run.renewals.length} renewals, ${refused} requests answered 401, ${run.sent.length} requests in all`)
    assert.ok(Math.abs(run.skew - expectedSkew) < 60000, `${name}: the program's clock is off by ${run.skew} ms`)
    assert.ok(run.renewals.length <= MOST_RENEWALS, `${name}: ${run.renewals.length} renewals`)
    assert.ok(run.renewals.length >= 1, `${name}: the session was renewed`)
    assert.ok(run.renewals.every((entry) => entry.status === 200), `${name}: every renewal accepted`)
    assert.equal(run.listed, true, `${name}: the note list is answered`)
    assert.equal(run.signedIn, true, `${name}: still signed in`)
    assert.equal(run.path, '/', `${name}: still on the notes`)
  }
})
