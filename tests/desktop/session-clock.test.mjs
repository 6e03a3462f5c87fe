// The real program with its clock a day ahead of the notes service's (libfaketime), signed in
// from a stored session against a service whose access tokens live 60 s: the stored token reads
// as expired and is renewed at once, and the renewed one by its lifetime, 30 s after it came, not
// again at once by the clock. The other clocks (an hour behind, tokens without "iat") and two
// minutes of renewals are e2e.renewal's, on a stopped page clock.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync } from 'node:fs'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { withStores } from '../support/stores.mjs'

const FAKETIME_LIBRARY = '/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1'
const DAY = 24 * 3600000
const RENEWAL = { method: 'POST', path: '/api/auth/refresh' }

// The program's wall clock a day off the real one. Its monotonic clock stays real: the engine's
// timers run on it, and faking it makes the idle program spin.
const CLOCK_A_DAY_AHEAD = {
  LD_PRELOAD: FAKETIME_LIBRARY,
  FAKETIME: '+1d',
  FAKETIME_DONT_FAKE_MONOTONIC: '1',
  FAKETIME_FORCE_MONOTONIC_FIX: '0',
}

test('with 60-second tokens and the clock a day ahead: a stored token is renewed at once, the renewed one 30 s later, once each', async () => {
  assert.ok(existsSync(FAKETIME_LIBRARY), `${FAKETIME_LIBRARY} is missing: tools/install-deps.sh installs faketime`)
  const service = await startFakeNotesService({ accessTokenTtlSeconds: 60 })
  const home = makeHome()
  try {
    const account = addAccount(service)
    const app = await launch({ home, env: CLOCK_A_DAY_AHEAD })
    try {
      const { main } = app
      const skew = (await main.evaluate(() => Date.now())) - Date.now()
      assert.ok(Math.abs(skew - DAY) < 60000, `the program's clock is off by ${skew} ms`)
      const since = service.log.length
      await signInMain(main, service, account)
      const first = await service.waitForRequest(RENEWAL, { since, timeoutMs: 20000 })
      // The renewed token's own renewal is the event that ends the watch: a schedule by the
      // clock would have sent it at once, and more after it.
      const second = await service.waitForRequest(RENEWAL, { since: service.log.indexOf(first) + 1, timeoutMs: 45000 })
      await waitFor(() => second.status !== undefined, 'the second renewal to be answered')
      assert.equal(await withStores(main, ({ notes }) => notes.fetchNotes()), true, 'the note list is answered')
      const renewals = service.requestsSince(since, RENEWAL)
      assert.deepEqual(
        renewals.map((entry) => entry.status),
        [200, 200],
        'two renewals, each accepted',
      )
      assert.equal(await withStores(main, ({ auth }) => auth.isAuthenticated), true, 'still signed in')
      assert.equal(await main.evaluate(() => location.pathname), '/', 'still on the notes')
    } finally {
      await app.close()
    }
  } finally {
    await service.close()
    home.remove()
  }
})
