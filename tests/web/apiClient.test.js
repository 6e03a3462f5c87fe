import { describe, expect, test, vi } from 'vitest'
import { createApiClient, encodeQuery } from '../../frontend/core/apiClient.js'
import { HttpError } from '../../frontend/core/httpError.js'
import { advanceSessionGeneration } from '../../frontend/core/sessionEvents.js'
import { tokenForService } from '../../frontend/core/transport.js'

test.each([
  [{ all: 'true', search: 'a b' }, 'all=true&search=a+b'],
  [{ q: 'x&y=z/ü' }, 'q=x%26y%3Dz%2F%C3%BC'],
  [{ limit: 50 }, 'limit=50'],
])('encodeQuery %o', (params, expected) => {
  expect(encodeQuery(params)).toBe(expected)
})

/** A transport answering from a list of outcomes, and a session with a scripted refresh. */
function setup({ outcomes, refresh, token = 'old', skipRefreshWithoutToken }) {
  const sent = []
  const transport = {
    request: vi.fn(async (call) => {
      sent.push(call)
      const outcome = outcomes.shift()
      if (outcome instanceof Error) throw outcome
      return outcome
    }),
  }
  const session = {
    accessToken: token,
    refresh: vi.fn(async () => {
      await refresh(session)
    }),
    logout: vi.fn(),
  }
  const api = createApiClient(transport, () => session, { skipRefreshWithoutToken })
  return { api, sent, session }
}

describe('401 handling', () => {
  test('a renewed request carries the new token and its result goes to the caller', async () => {
    const { api, sent, session } = setup({
      outcomes: [new HttpError(401), { ok: true }],
      refresh: async (s) => {
        s.accessToken = 'new'
      },
    })
    await expect(api.get('/api/tags')).resolves.toEqual({ ok: true })
    expect(sent.map((call) => call.headers.Authorization)).toEqual(['Bearer old', 'Bearer new'])
    expect(session.logout).not.toHaveBeenCalled()
  })

  test.each([
    ['a refused refresh that cleared the session signs out', (s) => ((s.accessToken = null), Promise.reject(new HttpError(401))), 1],
    ['a refresh that failed otherwise keeps the session', () => Promise.reject(new Error('Request timed out')), 0],
  ])('%s and hands the first 401 to the caller', async (_name, refresh, logouts) => {
    const first = new HttpError(401, { error: 'expired' })
    const { api, session } = setup({ outcomes: [first], refresh })
    await expect(api.del('/api/tags/x')).rejects.toBe(first)
    expect(session.logout).toHaveBeenCalledTimes(logouts)
  })

  test('a 401 that arrives after the token was renewed is repeated without a second renewal', async () => {
    const { api, sent, session } = setup({
      outcomes: [new HttpError(401), { ok: true }],
      refresh: async () => {},
    })
    // Another request renewed the token while this one was on its way with the old one.
    const request = api.get('/api/tags')
    session.accessToken = 'renewed'
    await expect(request).resolves.toEqual({ ok: true })
    expect(session.refresh).not.toHaveBeenCalled()
    expect(sent.map((call) => call.headers.Authorization)).toEqual(['Bearer old', 'Bearer renewed'])
  })

  test('a second 401 is not renewed again', async () => {
    const second = new HttpError(401)
    const { api, session } = setup({ outcomes: [new HttpError(401), second], refresh: async () => {} })
    await expect(api.put('/api/notes/n', { a: 1 })).rejects.toBe(second)
    expect(session.refresh).toHaveBeenCalledTimes(1)
  })

  test('other failures pass through untouched', async () => {
    const failure = new HttpError(500)
    const { api, session } = setup({ outcomes: [failure], refresh: async () => {} })
    await expect(api.post('/api/notes')).rejects.toBe(failure)
    expect(session.refresh).not.toHaveBeenCalled()
  })

  test('a request sent without a token is not renewed where the caller says so', async () => {
    const { api, session } = setup({
      outcomes: [new HttpError(401)],
      token: null,
      refresh: async () => {},
      skipRefreshWithoutToken: () => true,
    })
    await expect(api.get('/api/public/notes/t')).rejects.toMatchObject({ status: 401 })
    expect(session.refresh).not.toHaveBeenCalled()
    expect(session.logout).not.toHaveBeenCalled()
  })
})

describe('a session belongs to its service and its moment', () => {
  const session = () => ({ accessToken: 'old', refresh: vi.fn(async () => {}), logout: vi.fn() })

  test('a request to another service than the session\'s carries no token and renews nothing', async () => {
    const sent = []
    const current = { ...session(), tokenFor: (base) => tokenForService('old', 'https://x.example', base) }
    const transport = { base: () => 'https://y.example', request: async (call) => (sent.push(call), Promise.reject(new HttpError(401))) }
    await expect(createApiClient(transport, () => current).get('/api/notes')).rejects.toMatchObject({ status: 401 })
    expect(sent[0].headers.Authorization).toBeUndefined()
    expect(current.refresh).not.toHaveBeenCalled()
    expect(current.logout).not.toHaveBeenCalled()
  })

  test('a 401 that arrives after sign-out or a change of account renews nobody\'s session', async () => {
    let fail
    const current = session()
    const transport = { request: () => new Promise((_resolve, reject) => (fail = reject)) }
    const request = createApiClient(transport, () => current).get('/api/notes')
    advanceSessionGeneration()
    fail(new HttpError(401))
    await expect(request).rejects.toMatchObject({ status: 401 })
    expect(current.refresh).not.toHaveBeenCalled()
  })

  test.each([
    ['no token', null, 'https://x.example', 'https://x.example', null],
    ['the issuing service', 't', 'https://x.example', 'https://x.example', 't'],
    ['another service', 't', 'https://x.example', 'https://y.example', null],
    ['a session stored without its service', 't', null, 'https://y.example', 't'],
  ])('the token for a request: %s', (_name, token, issuedBy, base, expected) => {
    expect(tokenForService(token, issuedBy, base)).toBe(expected)
  })
})

test('post without a body sends none', async () => {
  const { api, sent } = setup({ outcomes: [{}, {}], refresh: async () => {} })
  await api.post('/api/x')
  await api.post('/api/x', {})
  expect(sent.map((call) => call.body)).toEqual([undefined, {}])
})
