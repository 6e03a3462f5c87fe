import { beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { refuseWritesOf } from './support/refusingStorage.js'

let claimCachesFor, setAsideChange, readCachedNote, writeCachedNote
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  ;({ claimCachesFor, setAsideChange } = await import('../../frontend/core/notes/accountScope.js'))
  ;({ readCachedNote, writeCachedNote } = (await import('../../frontend/core/notes/noteCache.js')).createNoteCache())
})

function cachesOfFirstAccount() {
  localStorage.setItem(StorageKeys.cachedNotes, '[{"id":"n1"},{"id":"n2"},{"id":"n3"}]')
  localStorage.setItem(StorageKeys.cachedTags, '[{"id":"t1"}]')
  localStorage.setItem(cachedNoteKey('n1'), '{"id":"n1","content":"queued"}')
  localStorage.setItem(cachedNoteKey('n2'), '{"id":"n2","content":"only cached"}')
  localStorage.setItem(cachedNoteKey('n3'), '{"id":"n3","content":"refused","syncError":"Too large"}')
  localStorage.setItem(StorageKeys.offlineMutations, '[{"action":"update","noteId":"n1"}]')
  localStorage.setItem(StorageKeys.refusedNotes, '["n3"]')
}

const cacheKeys = () =>
  Object.keys(localStorage)
    .filter((key) => [StorageKeys.cachedNotes, StorageKeys.cachedTags, StorageKeys.offlineMutations, StorageKeys.refusedNotes].includes(key) || key.startsWith(StorageKeys.cachedNotePrefix))
    .sort()

test('the first account takes over caches nobody has claimed', () => {
  cachesOfFirstAccount()
  expect(claimCachesFor('alice')).toBe(true)
  expect(localStorage.getItem(StorageKeys.cacheOwner)).toBe('alice')
  expect(cacheKeys()).toHaveLength(7)
  expect(claimCachesFor('alice')).toBe(false)
})

test('another account starts empty; the first one\'s unsent work waits for it, fenced off', () => {
  claimCachesFor('alice')
  cachesOfFirstAccount()
  claimCachesFor('bob')
  // The copies of unsent work stay in place, but bob can neither read nor overwrite them.
  expect(cacheKeys()).toEqual([cachedNoteKey('n1'), cachedNoteKey('n3')])
  expect(readCachedNote('n1')).toBeNull()
  expect(writeCachedNote('n1', { id: 'n1', content: 'bob' })).toBe(false)
  localStorage.setItem(StorageKeys.cachedNotes, '[{"id":"b1"}]')

  claimCachesFor('alice')
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'update', noteId: 'n1' }])
  expect(JSON.parse(localStorage.getItem(StorageKeys.refusedNotes))).toEqual(['n3'])
  expect(readCachedNote('n1').content).toBe('queued')
  expect(readCachedNote('n3').syncError).toBe('Too large')
  expect(localStorage.getItem(cachedNoteKey('n2'))).toBeNull()
  expect(localStorage.getItem(StorageKeys.accountStashPrefix + 'alice')).toBeNull()
})

test('when even the small record cannot be written, the switch is refused and nothing queued goes', () => {
  claimCachesFor('alice')
  cachesOfFirstAccount()
  refuseWritesOf(StorageKeys.accountStashPrefix)
  expect(() => claimCachesFor('bob')).toThrow('Could not keep the unsent changes of the previous account: storage is full')
  vi.restoreAllMocks()
  expect(localStorage.getItem(StorageKeys.cacheOwner)).toBe('alice')
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'update', noteId: 'n1' }])
  expect(readCachedNote('n1').content).toBe('queued')
  expect(readCachedNote('n3').syncError).toBe('Too large')
})

test.each([
  ['with no work set aside before', false, [{ action: 'update', noteId: 'n9' }]],
  ['joining the work set aside before', true, [{ action: 'update', noteId: 'n1' }, { action: 'update', noteId: 'n9' }]],
])('a late change of an account whose work is set aside, %s: unseen by the next account, back at its sign-in', (_name, earlierWork, queue) => {
  claimCachesFor('alice')
  if (earlierWork) cachesOfFirstAccount()
  claimCachesFor('bob')
  const held = []
  const late = (copy) => {
    held.push(copy)
    return { id: 'n9', content: 'late' }
  }
  expect(setAsideChange('alice', { action: 'update', noteId: 'n9' }, late)).toBe(true)
  expect(held).toEqual([null])
  expect(readCachedNote('n9')).toBeNull()
  expect(localStorage.getItem(cachedNoteKey('n9'))).toBeNull()
  expect(localStorage.getItem(StorageKeys.offlineMutations)).toBeNull()

  // A second late change of the note starts from the first.
  setAsideChange('alice', { action: 'update', noteId: 'n9' }, (copy) => {
    held.push(copy)
    return { ...copy, title: 'later' }
  })
  expect(held[1]).toEqual({ id: 'n9', content: 'late' })

  claimCachesFor('alice')
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual(queue)
  expect(readCachedNote('n9')).toEqual({ id: 'n9', content: 'late', title: 'later' })
})

test('work that storage has no room to bring back at sign-in stays set aside, and comes back at the next start', () => {
  claimCachesFor('alice')
  claimCachesFor('bob')
  setAsideChange('alice', { action: 'update', noteId: 'n9' }, () => ({ id: 'n9', content: 'late' }))
  refuseWritesOf(cachedNoteKey('n9'))
  expect(claimCachesFor('alice')).toBe(true)
  vi.restoreAllMocks()
  expect(localStorage.getItem(StorageKeys.offlineMutations)).toBeNull()
  expect(localStorage.getItem(StorageKeys.accountStashPrefix + 'alice')).not.toBeNull()

  expect(claimCachesFor('alice')).toBe(false)
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'update', noteId: 'n9' }])
  expect(readCachedNote('n9')).toEqual({ id: 'n9', content: 'late' })
  expect(localStorage.getItem(StorageKeys.accountStashPrefix + 'alice')).toBeNull()
})

test('a late creation set aside keeps its create entry', () => {
  claimCachesFor('alice')
  claimCachesFor('bob')
  setAsideChange('alice', { action: 'create', noteId: 'temp_1' }, () => ({ id: 'temp_1', title: 'New' }))
  claimCachesFor('alice')
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'create', noteId: 'temp_1' }])
  expect(readCachedNote('temp_1')).toEqual({ id: 'temp_1', title: 'New' })
})

test('a late change that storage cannot keep is reported', () => {
  claimCachesFor('alice')
  claimCachesFor('bob')
  refuseWritesOf(StorageKeys.accountStashPrefix)
  expect(setAsideChange('alice', { action: 'update', noteId: 'n9' }, () => ({ id: 'n9' }))).toBe(false)
})
