import { beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

let scope
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  scope = await import('../../frontend/core/notes/accountScope.js')
})

function cachesOf(owner) {
  localStorage.setItem(StorageKeys.cacheOwner, owner)
  localStorage.setItem(StorageKeys.cachedNotes, '[{"id":"n1"}]')
  localStorage.setItem(cachedNoteKey('n1'), '{"id":"n1"}')
  localStorage.setItem(StorageKeys.cachedTags, '[{"id":"t1"}]')
  localStorage.setItem(StorageKeys.offlineMutations, '[{"action":"update","noteId":"n1"}]')
}

test('a deleted account\'s caches, queue, stash, owner and AI consent go; others\' stay', async () => {
  cachesOf('alice')
  localStorage.setItem(StorageKeys.accountStashPrefix + 'alice', '{"queue":[]}')
  localStorage.setItem(StorageKeys.accountStashPrefix + 'bob', '{"queue":[]}')
  localStorage.setItem(StorageKeys.aiConsentPrefix + 'alice', 'true')
  localStorage.setItem(StorageKeys.aiConsentPrefix + 'bob', 'true')
  localStorage.setItem(StorageKeys.serverUrl, 'http://127.0.0.1:1')
  const heard = []
  scope.onCacheOwnerChange((owner) => heard.push(owner))

  await scope.forgetAccountData('alice')

  expect(Object.keys(localStorage).sort()).toEqual([
    StorageKeys.serverUrl,
    StorageKeys.accountStashPrefix + 'bob',
    StorageKeys.aiConsentPrefix + 'bob',
  ])
  expect(heard[0]).toBeNull()
})

test('caches that belong to another account are left alone', async () => {
  cachesOf('bob')
  localStorage.setItem(StorageKeys.aiConsentPrefix + 'alice', 'true')
  const heard = []
  scope.onCacheOwnerChange((owner) => heard.push(owner))

  await scope.forgetAccountData('alice')

  expect(localStorage.getItem(StorageKeys.cacheOwner)).toBe('bob')
  expect(localStorage.getItem(StorageKeys.offlineMutations)).not.toBeNull()
  expect(localStorage.getItem(StorageKeys.aiConsentPrefix + 'alice')).toBeNull()
  expect(heard).toEqual([])
})

test('what a replay under way writes back is removed once it has finished', async () => {
  cachesOf('alice')
  let finishReplay
  const replay = scope.runExclusive(() => new Promise((resolve) => (finishReplay = resolve)))
  await vi.waitFor(() => expect(finishReplay).toBeTypeOf('function'))
  const forgotten = scope.forgetAccountData('alice')
  expect(localStorage.getItem(StorageKeys.offlineMutations)).toBeNull()

  // The replay writes the rest of its queue as it ends.
  localStorage.setItem(StorageKeys.offlineMutations, '[{"action":"update","noteId":"n1"}]')
  localStorage.setItem(cachedNoteKey('n1'), '{"id":"n1"}')
  finishReplay()
  await replay
  await forgotten

  expect(localStorage.getItem(StorageKeys.offlineMutations)).toBeNull()
  expect(localStorage.getItem(cachedNoteKey('n1'))).toBeNull()
})
