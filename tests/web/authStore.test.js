import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { StorageKeys } from '../../frontend/core/storage.js'

const SECOND = 1000
const MINUTE = 60 * SECOND
const HOUR = 60 * MINUTE
const DAY = 24 * HOUR
const NOW = Date.UTC(2026, 0, 15, 12, 0, 0)

const encode = (value) => btoa(JSON.stringify(value)).replace(/=+$/, '')
const tokenExpiringIn = (ms) => `${encode({ alg: 'HS256' })}.${encode({ exp: Math.floor((NOW + ms) / 1000) })}.sig`

let auth
let request

async function freshStore(stored = {}) {
  vi.resetModules()
  localStorage.clear()
  for (const [key, value] of Object.entries(stored)) localStorage.setItem(key, value)
  const { createAuthStore } = await import('../../frontend/core/stores/auth.js')
  setActivePinia(createPinia())
  request = vi.fn()
  const useAuthStore = createAuthStore({ request, navigateToLogin: vi.fn(), device: { name: 'Desktop', type: 'desktop' } })
  auth = useAuthStore()
  return auth
}

const renewed = () => ({ access_token: tokenExpiringIn(60 * MINUTE), refresh_token: 'r2', user: { id: 'u1', email: 'a@b' } })

beforeEach(() => {
  vi.useFakeTimers({ now: NOW })
})

afterEach(() => {
  auth?._clearTimers()
  vi.useRealTimers()
})

describe('renewal before expiry', () => {
  test.each([
    ['ten minutes ahead renews eight minutes later', 10 * MINUTE, 8 * MINUTE],
    ['sixty seconds ahead renews at once', MINUTE, 0],
  ])('a token expiring %s', async (_name, expiresIn, renewsAfter) => {
    await freshStore({ [StorageKeys.accessToken]: tokenExpiringIn(expiresIn), [StorageKeys.refreshToken]: 'r1' })
    request.mockResolvedValue(renewed())
    await auth.init()
    if (renewsAfter > 0) {
      await vi.advanceTimersByTimeAsync(renewsAfter - 1)
      expect(request).not.toHaveBeenCalled()
    }
    await vi.advanceTimersByTimeAsync(1)
    expect(request).toHaveBeenCalledTimes(1)
    expect(request.mock.calls[0][0]).toBe('/api/auth/refresh')
    expect(request.mock.calls[0][1].body).toEqual({ refresh_token: 'r1', device_name: 'Desktop', device_type: 'desktop' })
  })

  test('a delay beyond what a timer holds is taken in steps, not run at once', async () => {
    const thirtyDays = 30 * 24 * 60 * MINUTE
    await freshStore({ [StorageKeys.accessToken]: tokenExpiringIn(thirtyDays), [StorageKeys.refreshToken]: 'r1' })
    request.mockResolvedValue(renewed())
    await auth.init()
    await vi.advanceTimersByTimeAsync(2 ** 31 - 1)
    expect(request).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(thirtyDays - 2 * MINUTE - (2 ** 31 - 1) - 1)
    expect(request).not.toHaveBeenCalled()
    await vi.advanceTimersByTimeAsync(1)
    expect(request).toHaveBeenCalledTimes(1)
  })

  test('a token that is no JWT is used as it is, without a timer', async () => {
    await freshStore({ [StorageKeys.accessToken]: 'opaque', [StorageKeys.refreshToken]: 'r1' })
    await auth.init()
    expect(auth.isAuthenticated).toBe(true)
    expect(vi.getTimerCount()).toBe(0)
  })
})

// A token that the service issues now by its own clock, which reads `skew` behind the page's.
function issuedToken(lifetime, skew, { iat = true } = {}) {
  const issued = Math.floor((Date.now() - skew) / 1000)
  const times = iat ? { iat: issued, exp: issued + lifetime / 1000 } : { exp: issued + lifetime / 1000 }
  return `${encode({ alg: 'HS256' })}.${encode(times)}.sig`
}

const refreshCount = () => request.mock.calls.filter(([path]) => path === '/api/auth/refresh').length

describe('renewal of the tokens the service sends', () => {
  // Each row: 60-second tokens, the page's clock off the service's by `skew`, and how many timed
  // renewals two minutes after the sign-in bring.
  test.each([
    ['with iat, the clock a day ahead', DAY, true, 4],
    ['with iat, the clock an hour behind', -HOUR, true, 4],
    ['with iat, the clock right', 0, true, 4],
    ['without iat, the clock a day ahead: the floor holds', DAY, false, 4],
    ['without iat, the clock an hour behind: none, a 401 renews', -HOUR, false, 0],
  ])('%s', async (_name, skew, iat, renewals) => {
    await freshStore()
    request.mockImplementation(async () => ({ access_token: issuedToken(MINUTE, skew, { iat }), refresh_token: 'r', user: { id: 'u1' } }))
    await auth.login({ email: 'a@b', password: 'p' })
    await vi.advanceTimersByTimeAsync(30 * SECOND - 1)
    expect(refreshCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(2 * MINUTE - (30 * SECOND - 1))
    expect(refreshCount()).toBe(renewals)
    expect(auth.isAuthenticated).toBe(true)
  })

  test('a wall clock set back a day while a month-long token waits leaves its renewal where it was', async () => {
    const month = 30 * DAY
    await freshStore()
    request.mockImplementation(async () => ({ access_token: issuedToken(month, 0), refresh_token: 'r', user: { id: 'u1' } }))
    await auth.login({ email: 'a@b', password: 'p' })
    await vi.advanceTimersByTimeAsync(DAY)
    vi.setSystemTime(Date.now() - DAY)
    await vi.advanceTimersByTimeAsync(month - 2 * MINUTE - DAY - 1)
    expect(refreshCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(refreshCount()).toBe(1)
  })

  // Each row: the token's lifetime and "iat", and when after the 20-second replay it is renewed.
  // Without "iat" the clock reads "exp" as it read on the token's arrival, not at the replay's end.
  test.each([
    ['60 s with iat: its lifetime, renewed 30 s after the answer', MINUTE, true, 10 * SECOND],
    ['180 s without iat: the clock at the answer, renewed 60 s after it', 3 * MINUTE, false, 40 * SECOND],
  ])("a sign-in's token counts from the answer, not from the replay it waited for: %s", async (_name, lifetime, iat, afterReplay) => {
    await freshStore()
    const { runExclusive } = await import('../../frontend/core/notes/accountScope.js')
    let endReplay
    void runExclusive(() => new Promise((resolve) => (endReplay = resolve)))
    request.mockImplementation(async () => ({ access_token: issuedToken(lifetime, 0, { iat }), refresh_token: 'r', user: { id: 'u1' } }))
    const signedIn = auth.login({ email: 'a@b', password: 'p' })
    await vi.advanceTimersByTimeAsync(20 * SECOND)
    endReplay()
    await signedIn
    await vi.advanceTimersByTimeAsync(afterReplay - 1)
    expect(refreshCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(refreshCount()).toBe(1)
  })
})

describe('start', () => {
  test('an expired token is renewed before init finishes; a refusal clears the session', async () => {
    await freshStore({ [StorageKeys.accessToken]: tokenExpiringIn(-MINUTE), [StorageKeys.refreshToken]: 'r1', [StorageKeys.user]: '{"id":"u1"}' })
    request.mockRejectedValue(Object.assign(new Error('HTTP 401'), { status: 401 }))
    await auth.init()
    expect(auth.isAuthenticated).toBe(false)
    expect(localStorage.getItem(StorageKeys.accessToken)).toBeNull()
    expect(localStorage.getItem(StorageKeys.user)).toBeNull()
  })

  test('init runs once, and every caller waits for the same start', async () => {
    await freshStore({ [StorageKeys.accessToken]: tokenExpiringIn(-MINUTE), [StorageKeys.refreshToken]: 'r1' })
    let answer
    request.mockReturnValue(new Promise((resolve) => (answer = resolve)))
    let secondDone = false
    const first = auth.init()
    const second = auth.init().then(() => {
      secondDone = true
    })
    await vi.advanceTimersByTimeAsync(0)
    expect(secondDone).toBe(false)
    answer(renewed())
    await Promise.all([first, second])
    expect(request).toHaveBeenCalledTimes(1)
    expect(auth.refreshToken).toBe('r2')
  })

  test('a stored user that is no JSON leaves the tokens in force', async () => {
    await freshStore({ [StorageKeys.accessToken]: 'opaque', [StorageKeys.refreshToken]: 'r1', [StorageKeys.user]: '{broken' })
    await auth.init()
    expect(auth.user).toBeNull()
    expect(auth.isAuthenticated).toBe(true)
  })
})

describe('refresh', () => {
  test('two refreshes at the same moment share one request', async () => {
    await freshStore({ [StorageKeys.accessToken]: 'opaque', [StorageKeys.refreshToken]: 'r1' })
    await auth.init()
    request.mockResolvedValue(renewed())
    await Promise.all([auth.refresh(), auth.refresh()])
    expect(request).toHaveBeenCalledTimes(1)
  })

  test('a sign-in reply without a refresh token stores the empty text; refresh then fails at once', async () => {
    await freshStore()
    request.mockResolvedValue({ access_token: 'opaque', user: { id: 'u1' } })
    await auth.login({ email: 'a@b', password: 'p' })
    expect(localStorage.getItem(StorageKeys.refreshToken)).toBe('')
    await freshStore({ [StorageKeys.accessToken]: 'opaque', [StorageKeys.refreshToken]: '' })
    await auth.init()
    await expect(auth.refresh()).rejects.toThrow('No refresh token')
    expect(request).not.toHaveBeenCalled()
  })

  test('a refresh answered 500 keeps the session and schedules nothing', async () => {
    await freshStore({ [StorageKeys.accessToken]: 'opaque', [StorageKeys.refreshToken]: 'r1' })
    await auth.init()
    request.mockRejectedValue(Object.assign(new Error('HTTP 500'), { status: 500 }))
    await expect(auth.refresh()).rejects.toThrow('HTTP 500')
    expect(auth.accessToken).toBe('opaque')
    expect(vi.getTimerCount()).toBe(0)
  })
})

describe('account calls', () => {
  test.each([
    ['updateProfile', (a) => a.updateProfile({ display_name: 'Ann' }), '/api/auth/profile', 'PUT', { display_name: 'Ann' }],
    ['updateEmail', (a) => a.updateEmail({ new_email: 'n@b', password: 'p' }), '/api/auth/email', 'PUT', { new_email: 'n@b', password: 'p' }],
    ['updatePassword', (a) => a.updatePassword({ current_password: 'p', new_password: 'q' }), '/api/auth/password', 'PUT', { current_password: 'p', new_password: 'q' }],
    ['fetchMe', (a) => a.fetchMe(), '/api/auth/me', 'GET', undefined],
    ['resendVerification', (a) => a.resendVerification(), '/api/auth/resend-verification', 'POST', undefined],
    ['deleteAccount', (a) => a.deleteAccount('p'), '/api/auth/account', 'DELETE', { password: 'p' }],
  ])('%s carries the session token, and its 401 renews nothing', async (_name, call, path, method, body) => {
    await freshStore({ [StorageKeys.accessToken]: 'opaque', [StorageKeys.refreshToken]: 'r1', [StorageKeys.user]: '{"id":"u1"}' })
    await auth.init()
    request.mockResolvedValue({ id: 'u1', email: 'a@b' })
    await call(auth)
    expect(request.mock.calls).toEqual([[path, { method, headers: { Authorization: 'Bearer opaque' }, body }]])
    const refused = Object.assign(new Error('HTTP 401'), { status: 401 })
    request.mockRejectedValue(refused)
    await expect(call(auth)).rejects.toBe(refused)
    expect(request).toHaveBeenCalledTimes(2)
    expect(auth.accessToken).toBe('opaque')
  })
})

test('a device-limit refusal keeps the devices and the limit for the page', async () => {
  await freshStore()
  const devices = [{ id: 'd1' }, { id: 'd2' }]
  request.mockRejectedValue(
    Object.assign(new Error('HTTP 403'), {
      status: 403,
      data: { error: 'device_limit_reached', device_mgmt_token: 'm', devices, max_devices: 2 },
    }),
  )
  await expect(auth.login({ email: 'a@b', password: 'p' })).rejects.toThrow('HTTP 403')
  expect(auth.deviceLimit).toEqual({ token: 'm', devices, maxDevices: 2 })
  request.mockResolvedValue({})
  await auth.revokeLimitedDevice('d1')
  expect(request.mock.calls.at(-1)).toEqual(['/api/auth/devices/d1', { method: 'DELETE', headers: { Authorization: 'Bearer m' } }])
  expect(auth.deviceLimit.devices).toEqual([{ id: 'd2' }])
})

test('the store accessors throw before their factory ran', async () => {
  vi.resetModules()
  const { getAuthStore } = await import('../../frontend/core/stores/auth.js')
  const { useNotesStore } = await import('../../frontend/core/notes/notesStore.js')
  const { useTagsStore } = await import('../../frontend/core/stores/tags.js')
  expect(() => getAuthStore()).toThrow('Auth store belum dibuat — panggil createAuthStore(deps) saat startup client')
  expect(() => useNotesStore()).toThrow('Notes store belum dibuat — panggil createNotesStore(deps) saat startup client')
  expect(() => useTagsStore()).toThrow('Tags store belum dibuat — panggil createTagsStore(deps) saat startup client')
})
