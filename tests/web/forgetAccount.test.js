import { beforeEach, expect, test, vi } from 'vitest'

let scope
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  scope = await import('../../frontend/core/notes/accountScope.js')
})

function cachesOf(owner) {
  localStorage.setItem('velnor_cache_owner', owner)
  localStorage.setItem('velnor_cached_notes', '[{"id":"n1"}]')
  localStorage.setItem('velnor_cached_note_n1', '{"id":"n1"}')
  localStorage.setItem('velnor_cached_tags', '[{"id":"t1"}]')
  localStorage.setItem('velnor_offline_mutations', '[{"action":"update","noteId":"n1"}]')
}

test('a deleted account\'s caches, queue, stash, owner and AI consent go; others\' stay', async () => {
  cachesOf('alice')
  localStorage.setItem('velnor_account_stash_alice', '{"queue":[]}')
  localStorage.setItem('velnor_account_stash_bob', '{"queue":[]}')
  localStorage.setItem('velnor_ai_deepseek_consent_v1:alice', 'true')
  localStorage.setItem('velnor_ai_deepseek_consent_v1:bob', 'true')
  localStorage.setItem('server_url', 'http://127.0.0.1:1')
  const heard = []
  scope.onCacheOwnerChange((owner) => heard.push(owner))

  await scope.forgetAccountData('alice')

  expect(Object.keys(localStorage).sort()).toEqual([
    'server_url',
    'velnor_account_stash_bob',
    'velnor_ai_deepseek_consent_v1:bob',
  ])
  expect(heard[0]).toBeNull()
})

test('caches that belong to another account are left alone', async () => {
  cachesOf('bob')
  localStorage.setItem('velnor_ai_deepseek_consent_v1:alice', 'true')
  const heard = []
  scope.onCacheOwnerChange((owner) => heard.push(owner))

  await scope.forgetAccountData('alice')

  expect(localStorage.getItem('velnor_cache_owner')).toBe('bob')
  expect(localStorage.getItem('velnor_offline_mutations')).not.toBeNull()
  expect(localStorage.getItem('velnor_ai_deepseek_consent_v1:alice')).toBeNull()
  expect(heard).toEqual([])
})

test('what a replay under way writes back is removed once it has finished', async () => {
  cachesOf('alice')
  let finishReplay
  const replay = scope.runExclusive(() => new Promise((resolve) => (finishReplay = resolve)))
  await vi.waitFor(() => expect(finishReplay).toBeTypeOf('function'))
  const forgotten = scope.forgetAccountData('alice')
  expect(localStorage.getItem('velnor_offline_mutations')).toBeNull()

  // The replay writes the rest of its queue as it ends.
  localStorage.setItem('velnor_offline_mutations', '[{"action":"update","noteId":"n1"}]')
  localStorage.setItem('velnor_cached_note_n1', '{"id":"n1"}')
  finishReplay()
  await replay
  await forgotten

  expect(localStorage.getItem('velnor_offline_mutations')).toBeNull()
  expect(localStorage.getItem('velnor_cached_note_n1')).toBeNull()
})
