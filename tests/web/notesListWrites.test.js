// The cached list is the largest thing the page stores: a list answer that changes nothing must
// not write it again, and anything that leaves the stored list behind the page's must.
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

const LIST_KEY = StorageKeys.cachedNotes
const at = '2026-01-01T10:00:00.000Z'
const record = (id, fields = {}) => ({ id, title: id, content: '', type: 'note', version: 1, updated_at: at, parent_id: null, ...fields })

let service
const api = {
  get: async () => service.map((note) => ({ ...note })),
  patch: async (path) => ({ ...service.find((note) => path.split('/').includes(note.id)) }),
}
let createNotes
let listWrites

beforeEach(async () => {
  vi.resetModules()
  vi.useFakeTimers()
  localStorage.clear()
  setActivePinia(createPinia())
  service = [record('a'), record('b'), record('folder', { type: 'folder' })]
  const notes = await import('../../frontend/core/notes/notesStore.js')
  createNotes = () => {
    notes.createNotesStore({ useApi: () => api, getServerBase: () => 'http://127.0.0.1:9' })
    return notes.useNotesStore()
  }
  listWrites = []
  const setItem = Storage.prototype.setItem
  vi.spyOn(Storage.prototype, 'setItem').mockImplementation(function (key, value) {
    if (key === LIST_KEY) listWrites.push(JSON.parse(value))
    return setItem.call(this, key, value)
  })
})

afterEach(() => {
  vi.restoreAllMocks()
  vi.useRealTimers()
})

/** Lets the coalesced list write happen. */
const settle = () => vi.advanceTimersByTimeAsync(1000)

async function listedAndStored() {
  const store = createNotes()
  await store.fetchNotes()
  await settle()
  expect(listWrites).toHaveLength(1)
  listWrites = []
  return store
}

// Each change in between leaves the service as the page now shows it, so the next answer
// itself changes nothing.
const moveA = async (store) => {
  service[0] = { ...service[0], parent_id: 'folder', version: 2 }
  await store.moveNote('a', 'folder')
}
const restoreC = async (store) => {
  service.push(record('c', { version: 2 }))
  await store.restoreNote('c')
}

test.each([
  ['nothing', 0, async () => {}],
  ['the other window wrote the list', 1, async () => window.dispatchEvent(new StorageEvent('storage', { key: LIST_KEY }))],
  [
    'the other window cleared the storage',
    1,
    async () => {
      localStorage.removeItem(LIST_KEY)
      window.dispatchEvent(new StorageEvent('storage', { key: null }))
    },
  ],
  ['a note was moved, which writes no list itself', 1, moveA],
  ['a note was restored from the trash', 1, restoreC],
])('an unchanged list answer after %s writes the list %i times', async (_name, writes, between) => {
  const store = await listedAndStored()
  await between(store)
  await store.fetchNotes()
  await settle()
  expect(listWrites).toHaveLength(writes)
  // Written or not, a reload now reads the list the page shows.
  expect(JSON.parse(localStorage.getItem(LIST_KEY))).toEqual(JSON.parse(JSON.stringify(store.notes)))
})

test('a moved note is stored in its new notebook by the next list answer', async () => {
  const store = await listedAndStored()
  await moveA(store)
  await store.fetchNotes()
  await settle()
  expect(JSON.parse(localStorage.getItem(LIST_KEY)).find((note) => note.id === 'a').parent_id).toBe('folder')
})

test('a changed answer writes the list; the rows of unchanged notes keep their records', async () => {
  const store = await listedAndStored()
  const before = store.notes.map((note) => note)
  service[1] = { ...service[1], title: 'Renamed elsewhere', version: 2 }
  await store.fetchNotes()
  await settle()
  expect(listWrites.map((list) => list.map((note) => note.title))).toEqual([['a', 'Renamed elsewhere', 'folder']])
  expect(store.notes[0]).toBe(before[0])
})

test.each([
  ['as stored', 0, {}],
  ['with a change queued for one of its notes', 1, { [StorageKeys.offlineMutations]: '[{"action":"update","noteId":"a"}]' }],
  ['with a note refused for good', 1, { [StorageKeys.refusedNotes]: '["a"]' }],
])('a start from the stored list read %s writes it %i times on an unchanged answer', async (_name, writes, entries) => {
  localStorage.setItem(LIST_KEY, JSON.stringify(service))
  for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value)
  localStorage.setItem(cachedNoteKey('a'), JSON.stringify(service[0]))
  listWrites = []
  const store = createNotes()
  await store.fetchNotes()
  await settle()
  expect(listWrites).toHaveLength(writes)
})

test('a first answer with no notes stores an empty list', async () => {
  service = []
  await createNotes().fetchNotes()
  await settle()
  expect(listWrites).toEqual([[]])
})

test('after the caches change hands the next answer writes the list for the new account', async () => {
  const store = await listedAndStored()
  const { claimCachesFor } = await import('../../frontend/core/notes/accountScope.js')
  claimCachesFor('someone-else')
  await store.fetchNotes()
  await settle()
  expect(listWrites).toHaveLength(1)
  expect(listWrites[0].map((note) => note.id)).toEqual(['a', 'b', 'folder'])
})
