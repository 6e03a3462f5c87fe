import { beforeEach, expect, test, vi } from 'vitest'

let registries
beforeEach(async () => {
  vi.resetModules()
  registries = await import('../../frontend/core/registries.js')
})

test('getApi before registration names the missing call', () => {
  expect(() => registries.getApi()).toThrow('useApi belum terdaftar — panggil registerUseApi(useApi) saat startup client')
})

test('getAiStream before registration names the missing call', () => {
  expect(() => registries.getAiStream()).toThrow(
    'registerAiStream belum dipanggil — daftarkan SSE fetch per client saat startup',
  )
})

test('getAuthHeaders without a provider gives no headers', () => {
  expect(registries.getAuthHeaders()).toEqual({})
})

test('a later registration replaces the earlier one', () => {
  registries.registerUseApi(() => 'first')
  registries.registerUseApi(() => 'second')
  registries.registerAuthHeaders(() => ({ Authorization: 'Bearer t' }))
  expect(registries.getApi()).toBe('second')
  expect(registries.getAuthHeaders()).toEqual({ Authorization: 'Bearer t' })
})
