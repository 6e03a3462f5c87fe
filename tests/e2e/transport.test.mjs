// The client's HTTP rules in a real browser against the fake service: reply handling, time
// limits, wire forms and the 401 renewal.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { addAccount } from '../support/accounts.mjs'
import { harnessPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed({ app: false, harness: true })

// Page time stands still until a test moves it on.
async function stopPageClock(page) {
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
}

async function corePage(extraStorage) {
  return harnessPage(bed.browser, bed.harnessUrl, bed.service.url, extraStorage)
}

async function signedInCorePage() {
  const account = addAccount(bed.service)
  const { context, page } = await corePage()
  const outcome = await page.evaluate(
    ({ email, password }) => core.settle(core.useAuthStore().login({ email, password })),
    account,
  )
  assert.equal(outcome.ok, true, outcome.message)
  return { context, page, account }
}

describe('reply handling', () => {
  const cases = [
    { name: '204 without a body', reply: { status: 204, body: '' }, expect: { ok: true, value: {} } },
    { name: '200 with an empty body', reply: { status: 200, body: '' }, expect: { ok: true, value: {} } },
    {
      name: '404 with a JSON error body',
      reply: { status: 404, body: '{"error":"Note not found"}' },
      expect: { ok: false, message: 'HTTP 404', status: 404, data: { error: 'Note not found' }, hasData: true, isHttpError: true },
    },
    {
      name: '502 with an HTML body',
      reply: { status: 502, body: '<html><body>Bad gateway</body></html>', contentType: 'text/html' },
      expect: { ok: false, message: 'HTTP 502', status: 502, hasData: false, isHttpError: true },
    },
    {
      name: '200 whose body is not JSON',
      reply: { status: 200, body: '<html>captive portal</html>', contentType: 'text/html' },
      expect: { ok: false, status: undefined, name: 'SyntaxError', hasData: false, isHttpError: false },
    },
  ]

  for (const [index, { name, reply, expect }] of cases.entries()) {
    test(name, async () => {
      const path = `/api/reply-case-${index}`
      const rule = bed.service.when({ path }).respond(reply)
      const { context, page } = await corePage()
      try {
        const outcome = await page.evaluate((p) => core.settle(core.desktopTransport.request({ method: 'GET', path: p })), path)
        for (const [key, value] of Object.entries(expect)) assert.deepEqual(outcome[key], value, key)
      } finally {
        rule.remove()
        await context.close()
      }
    })
  }
})

describe('the health probe', () => {
  const PORTAL_PAGE = '<!DOCTYPE html><html><body><form>Sign in to the hotel network</form></body></html>'
  const cases = [
    { name: 'a 200 with JSON', reply: { status: 200, body: '{"status":"ok"}' }, reachable: true },
    { name: 'a 200 with an empty body', reply: { status: 200, body: '' }, reachable: true },
    { name: 'a 204', reply: { status: 204, body: '' }, reachable: true },
    { name: "a captive portal's HTML page", reply: { status: 200, body: PORTAL_PAGE, contentType: 'text/html' }, reachable: false },
    { name: 'HTML with a charset', reply: { status: 200, body: PORTAL_PAGE, contentType: 'text/html; charset=utf-8' }, reachable: false },
    { name: 'a JSON text labelled as HTML', reply: { status: 200, body: '{"status":"ok"}', contentType: 'text/html' }, reachable: false },
    { name: 'plain text', reply: { status: 200, body: 'OK', contentType: 'text/plain' }, reachable: false },
    { name: 'truncated JSON', reply: { status: 200, body: '{"status":' }, reachable: false },
    { name: 'a 503', reply: { status: 503, body: '' }, reachable: false },
  ]

  for (const { name, reply, reachable } of cases) {
    test(`${name} ${reachable ? 'is' : 'is not'} the service answering`, async () => {
      const rule = bed.service.when({ path: '/api/health', times: 1 }).respond(reply)
      const { context, page } = await corePage()
      try {
        assert.equal(await page.evaluate((base) => core.probeHealth(base), bed.service.url), reachable)
      } finally {
        rule.remove()
        await context.close()
      }
    })
  }
})

describe('time limits', () => {
  async function pendingRequest(page, call) {
    await page.evaluate((source) => {
      window.outcome = null
      // eslint-disable-next-line no-new-func
      core.settle(new Function(`return ${source}`)()).then((result) => {
        window.outcome = result
      })
    }, call)
  }

  const limits = [
    { name: 'a request without an answer', call: "core.desktopTransport.request({ method: 'GET', path: '/api/hanging' })", limitMs: 15000, install: (s) => s.when({ path: '/api/hanging' }).hang() },
    {
      name: 'a body that trickles past the limit',
      call: "core.desktopTransport.request({ method: 'GET', path: '/api/trickling' })",
      limitMs: 15000,
      install: (s) => s.when({ path: '/api/trickling' }).trickle({ chunks: ['{"a":', '1', ',"b"', ':2', ',"c":3'], intervalMs: 100 }),
    },
    { name: 'a session call without an answer', call: "core.authRequest('/api/hanging-auth')", limitMs: 5000, install: (s) => s.when({ path: '/api/hanging-auth' }).hang() },
  ]

  for (const { name, call, limitMs, install } of limits) {
    test(`${name} fails with "Request timed out" and status 0 after ${limitMs} ms`, async () => {
      const rule = install(bed.service)
      const { context, page } = await corePage()
      try {
        await stopPageClock(page)
        const arrived = bed.service.waitForRequest({ path: /^\/api\/(hanging|trickling)/ })
        await pendingRequest(page, call)
        await arrived
        await page.waitForTimeout(300) // let the reply's first bytes reach the page
        await page.clock.runFor(limitMs - 100)
        assert.equal(await page.evaluate(() => window.outcome), null)
        await page.clock.runFor(200)
        await page.waitForFunction(() => window.outcome !== null)
        const outcome = await page.evaluate(() => window.outcome)
        assert.equal(outcome.message, 'Request timed out')
        assert.equal(outcome.status, 0)
      } finally {
        rule.release?.()
        rule.remove()
        await context.close()
      }
    })
  }

  test('an upload has no time limit', async () => {
    const { context, page } = await signedInCorePage()
    const held = bed.service.when({ method: 'POST', path: /\/attachments$/ }).hang()
    try {
      const note = await page.evaluate(() => core.useNotesStore().createNote({ title: 'With file', type: 'note' }))
      await stopPageClock(page)
      const arrived = bed.service.waitForRequest({ method: 'POST', path: `/api/notes/${note.id}/attachments` })
      await page.evaluate((id) => {
        window.outcome = null
        const form = new FormData()
        form.append('file', new Blob(['x'.repeat(1000)]), 'big.bin')
        core.settle(core.useApi().upload(core.paths.noteAttachments(id), form)).then((result) => {
          window.outcome = result
        })
      }, note.id)
      await arrived
      await page.clock.runFor(60000)
      assert.equal(await page.evaluate(() => window.outcome), null)
      held.release()
      await page.waitForFunction(() => window.outcome !== null)
      const outcome = await page.evaluate(() => window.outcome)
      assert.equal(outcome.ok, true, outcome.message)
      assert.equal(outcome.value.size, 1000)
    } finally {
      held.release()
      await context.close()
    }
  })
})

describe('wire forms', () => {
  test('a body is JSON with its content type; no body means no content type', async () => {
    const { context, page } = await signedInCorePage()
    try {
      const since = bed.service.log.length
      await page.evaluate(async () => {
        const api = core.useApi()
        await api.post('/api/auth/resend-verification')
        await api.post('/api/notes', {}).catch(() => {})
        await api.get('/api/notes', { all: 'true', search: 'a b' })
      })
      const [withoutBody, withEmpty, query] = bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
      assert.equal(withoutBody.body, '')
      assert.equal(withoutBody.headers['content-type'], undefined)
      assert.equal(withEmpty.body, '{}')
      assert.equal(withEmpty.headers['content-type'], 'application/json')
      assert.equal(query.url, '/api/notes?all=true&search=a+b')
      assert.match(query.headers.authorization, /^Bearer /)
    } finally {
      await context.close()
    }
  })

  test('identifiers are percent-encoded as one path segment', async () => {
    const { context, page } = await signedInCorePage()
    try {
      const since = bed.service.log.length
      await page.evaluate(() => core.useNotesStore().fetchNote('a/b c?d'))
      const request = bed.service.log.slice(since).find((entry) => entry.method === 'GET')
      assert.equal(request.url, '/api/notes/a%2Fb%20c%3Fd')
    } finally {
      await context.close()
    }
  })

  test('the server address is read for every request; an empty one means the default', async () => {
    const { context, page } = await corePage({ [StorageKeys.serverUrl]: '' })
    try {
      const defaultHits = []
      // The default address never leaves the machine: the browser answers it here.
      await page.route('https://notes.velnor.example/**', (route) => {
        defaultHits.push(new URL(route.request().url()).pathname)
        return route.fulfill({ status: 200, contentType: 'application/json', body: '{"where":"default"}', headers: { 'Access-Control-Allow-Origin': '*' } })
      })
      const first = await page.evaluate(() => core.desktopTransport.request({ method: 'GET', path: '/api/health' }))
      assert.deepEqual(first, { where: 'default' })
      const second = await page.evaluate(
        ([key, url]) => {
          localStorage.setItem(key, url)
          return core.desktopTransport.request({ method: 'GET', path: '/api/health' })
        },
        [StorageKeys.serverUrl, bed.service.url],
      )
      assert.deepEqual(second, { status: 'ok' })
      assert.deepEqual(defaultHits, ['/api/health'])
    } finally {
      await context.close()
    }
  })
})

describe('renewal after 401', () => {
  test('three requests refused together share one refresh and are each repeated once', async () => {
    const { context, page } = await signedInCorePage()
    try {
      bed.service.expireAccessTokens()
      const since = bed.service.log.length
      const outcomes = await page.evaluate(() => {
        const api = core.useApi()
        return Promise.all([api.get('/api/notes', { all: 'true' }), api.get('/api/tags'), api.get('/api/notes/inbox')].map(core.settle))
      })
      assert.ok(outcomes.every((outcome) => outcome.ok))
      const requests = bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
      const refreshes = requests.filter((entry) => entry.path === '/api/auth/refresh')
      assert.equal(refreshes.length, 1)
      for (const path of ['/api/notes', '/api/tags', '/api/notes/inbox']) {
        assert.equal(requests.filter((entry) => entry.path === path).length, 2, path)
      }
      const refreshAt = requests.indexOf(refreshes[0])
      const [oldToken, newToken] = [requests[0].headers.authorization, requests.at(-1).headers.authorization]
      assert.notEqual(oldToken, newToken)
      assert.ok(requests.slice(0, refreshAt).every((entry) => entry.headers.authorization === oldToken))
    } finally {
      await context.close()
    }
  })

  test('after a successful refresh the caller gets the repeated request\'s own error', async () => {
    const { context, page } = await signedInCorePage()
    try {
      const note = await page.evaluate(async () => {
        const api = core.useApi()
        const created = await api.post('/api/notes', { title: 'Versioned', type: 'note' })
        await api.put(`/api/notes/${created.id}`, { content: '<p>2</p>', version: 1 })
        return created
      })
      bed.service.expireAccessTokens()
      const outcome = await page.evaluate((id) => core.settle(core.useApi().put(`/api/notes/${id}`, { content: '<p>x</p>', version: 1 })), note.id)
      assert.equal(outcome.status, 409)
      assert.equal(outcome.data.error, 'Version conflict')
    } finally {
      await context.close()
    }
  })

  const refreshFailures = [
    { name: 'refused with 401', session: 'cleared', toLogin: true, install: () => bed.service.revokeRefreshTokens() },
    { name: 'answered with 500', session: 'kept', toLogin: false, install: () => bed.service.when({ path: '/api/auth/refresh' }).fail(500) },
  ]
  for (const { name, session, toLogin, install } of refreshFailures) {
    test(`a refresh ${name}: the caller gets the first 401 and the session is ${session}`, async () => {
      const { context, page } = await signedInCorePage()
      const rule = install()
      try {
        bed.service.expireAccessTokens()
        const outcome = await page.evaluate(() => core.settle(core.useApi().get('/api/tags')))
        assert.equal(outcome.status, 401)
        assert.equal(outcome.message, 'HTTP 401')
        const state = await page.evaluate((tokenKey) => ({
          token: core.useAuthStore().accessToken,
          stored: localStorage.getItem(tokenKey),
          navigations: core.navigations,
        }), StorageKeys.accessToken)
        assert.equal(state.token !== null, session === 'kept')
        assert.equal(state.stored !== null, session === 'kept')
        assert.deepEqual(state.navigations, toLogin ? ['/login'] : [])
      } finally {
        rule?.remove()
        await context.close()
      }
    })
  }

  test('a refresh that times out keeps the session; the caller gets the first 401', async () => {
    const { context, page } = await signedInCorePage()
    const held = bed.service.when({ path: '/api/auth/refresh' }).hang()
    try {
      await stopPageClock(page)
      bed.service.expireAccessTokens()
      await page.evaluate(() => {
        window.outcome = null
        core.settle(core.useApi().get('/api/tags')).then((result) => {
          window.outcome = result
        })
      })
      await bed.service.waitForRequest({ path: '/api/auth/refresh' })
      await page.clock.runFor(5000)
      await page.waitForFunction(() => window.outcome !== null)
      assert.equal(await page.evaluate(() => window.outcome.status), 401)
      assert.notEqual(await page.evaluate(() => core.useAuthStore().accessToken), null)
    } finally {
      held.release()
      held.remove()
      await context.close()
    }
  })

  const tokenless = [
    { path: '/public/some-token', refreshes: false, toLogin: [] },
    { path: '/notes/some-note', refreshes: true, toLogin: ['/login'] },
  ]
  for (const { path, toLogin } of tokenless) {
    test(`a request without a token on ${path} ${toLogin.length ? 'signs out to /login' : 'leaves the visitor where they are'}`, async () => {
      const { context, page } = await corePage()
      try {
        await page.evaluate((p) => history.pushState({}, '', p), path)
        const outcome = await page.evaluate(() => core.settle(core.useApi().get('/api/tags')))
        assert.equal(outcome.status, 401)
        assert.deepEqual(await page.evaluate(() => core.navigations), toLogin)
      } finally {
        await context.close()
      }
    })
  }
})

describe('client services', () => {
  test('the registered stream fetch sends JSON with the bearer header and reads the stream as it comes', async () => {
    const { context, page } = await signedInCorePage()
    const stream = bed.service.when({ method: 'POST', path: '/api/ai/chat' }).trickle({
      contentType: 'text/event-stream',
      chunks: ['data: {"type":"a"}\n\n', 'data: {"type":"b"}\n\n'],
      intervalMs: 50,
    })
    try {
      await stopPageClock(page)
      const first = await page.evaluate(async () => {
        const fetchStream = core.registries.getAiStream()
        const response = await fetchStream({
          path: '/api/ai/chat',
          headers: { ...core.registries.getAuthHeaders(), 'Content-Type': 'application/json' },
          body: { message: 'hi', conversation_id: null },
        })
        const reader = response.body.getReader()
        const { value } = await reader.read()
        window.streamReader = reader
        return new TextDecoder().decode(value)
      })
      assert.equal(first, 'data: {"type":"a"}\n\n')
      const request = bed.service.requests({ path: '/api/ai/chat' }).at(-1)
      assert.deepEqual(request.json, { message: 'hi', conversation_id: null })
      assert.match(request.headers.authorization, /^Bearer /)
      // No time limit: a minute later the stream still delivers.
      await page.clock.runFor(60000)
      const second = await page.evaluate(async () => new TextDecoder().decode((await window.streamReader.read()).value))
      assert.equal(second, 'data: {"type":"b"}\n\n')
    } finally {
      stream.remove()
      await context.close()
    }
  })
})
