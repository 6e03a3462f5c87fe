import { beforeEach, expect, test, vi } from 'vitest'

let claimCachesFor
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  ;({ claimCachesFor } = await import('../../frontend/core/accountScope.js'))
})

function cachesOfFirstAccount() {
  localStorage.setItem('velnor_cached_notes', '[{"id":"n1"},{"id":"n2"}]')
  localStorage.setItem('velnor_cached_tags', '[{"id":"t1"}]')
  localStorage.setItem('velnor_cached_note_n1', '{"id":"n1","content":"queued"}')
  localStorage.setItem('velnor_cached_note_n2', '{"id":"n2","content":"only cached"}')
  localStorage.setItem('velnor_offline_mutations', '[{"action":"update","noteId":"n1"}]')
}

const cacheKeys = () => Object.keys(localStorage).filter((key) => key.startsWith('velnor_cached') || key === 'velnor_offline_mutations').sort()

test('the first account takes over caches nobody has claimed', () => {
  cachesOfFirstAccount()
  expect(claimCachesFor('alice')).toBe(true)
  expect(localStorage.getItem('velnor_cache_owner')).toBe('alice')
  expect(cacheKeys()).toHaveLength(5)
  expect(claimCachesFor('alice')).toBe(false)
})

test('another account starts empty; the first one\'s queued changes wait for it', () => {
  claimCachesFor('alice')
  cachesOfFirstAccount()
  claimCachesFor('bob')
  expect(cacheKeys()).toEqual([])
  localStorage.setItem('velnor_cached_notes', '[{"id":"b1"}]')

  claimCachesFor('alice')
  expect(JSON.parse(localStorage.getItem('velnor_offline_mutations'))).toEqual([{ action: 'update', noteId: 'n1' }])
  expect(JSON.parse(localStorage.getItem('velnor_cached_note_n1')).content).toBe('queued')
  expect(localStorage.getItem('velnor_cached_note_n2')).toBeNull()
  expect(localStorage.getItem('velnor_account_stash_alice')).toBeNull()
})

test('when the changes cannot be set aside they still never reach the next account', () => {
  claimCachesFor('alice')
  cachesOfFirstAccount()
  const real = window.localStorage
  const refusingStash = new Proxy(real, {
    get(target, property) {
      if (property === 'setItem') {
        return (key, value) => {
          if (key.startsWith('velnor_account_stash_')) throw new DOMException('full', 'QuotaExceededError')
          target.setItem(key, value)
        }
      }
      const value = Reflect.get(target, property)
      return typeof value === 'function' ? value.bind(target) : value
    },
  })
  vi.spyOn(window, 'localStorage', 'get').mockReturnValue(refusingStash)
  vi.spyOn(console, 'warn').mockImplementation(() => {})
  claimCachesFor('bob')
  vi.restoreAllMocks()
  expect(cacheKeys()).toEqual([])
  expect(localStorage.getItem('velnor_cache_owner')).toBe('bob')
})
