// The notes store's local state belongs to the account whose caches storage holds: the ids its
// replays gave to notes made offline speak for that account only.
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys } from '../../frontend/core/storage.js'

let notes, accountScope
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  setActivePinia(createPinia())
  localStorage.setItem(StorageKeys.cacheOwner, 'first')
  localStorage.setItem(StorageKeys.replacedIds, JSON.stringify({ temp_made: 'n1' }))
  accountScope = await import('../../frontend/core/notes/accountScope.js')
  notes = await import('../../frontend/core/notes/notesStore.js')
  notes.createNotesStore({ useApi: () => ({}), getServerBase: () => 'http://127.0.0.1:9' })
})

test('a note made offline reads as its service id until another account takes the caches', () => {
  const store = notes.useNotesStore()
  expect(store.resolveNoteId('temp_made')).toBe('n1')
  expect(store.serviceNoteId('temp_made')).toBe('n1')
  expect(accountScope.claimCachesFor('second')).toBe(true)
  expect(store.resolveNoteId('temp_made')).toBe('temp_made')
  expect(() => store.serviceNoteId('temp_made')).toThrow(notes.NOT_ON_SERVICE_YET)
})
