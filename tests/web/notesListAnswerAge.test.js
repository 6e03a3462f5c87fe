// A list answer describes the service as it was when the request went out: what this page
// created or deleted while the answer was on its way stays as the page made it, also in the list
// it stores for the next start.
import { createPinia, setActivePinia } from 'pinia'
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys } from '../../frontend/core/storage.js'
import { listAsOfNow } from '../../frontend/core/notes/noteAdoption.js'

const at = '2026-01-01T10:00:00.000Z'
const record = (id) => ({ id, title: id, content: '', type: 'note', version: 1, updated_at: at, parent_id: null })
const ids = (notes) => notes.map((note) => note.id)

test.each([
  ['nothing changed meanwhile', ['a', 'b'], ['a', 'b'], ['a', 'b'], ['a', 'b']],
  ['a note created here meanwhile stays', ['a'], ['a', 'new'], ['a'], ['a', 'new']],
  ['a note deleted here meanwhile does not come back', ['a', 'b'], ['a'], ['a', 'b'], ['a']],
  ['a note the service no longer has goes', ['a', 'b'], ['a', 'b'], ['a'], ['a']],
  ['a note the service gained is taken', ['a'], ['a'], ['a', 'c'], ['a', 'c']],
  ['a note a later answer named stays, one it dropped stays gone', ['a', 'b'], ['a', 'c'], ['a', 'b'], ['a', 'c']],
])('%s', (_name, heldAtRequest, current, answer, expected) => {
  expect(ids(listAsOfNow(answer.map(record), new Set(heldAtRequest), current.map(record)))).toEqual(expected)
})

let service
let answerList
const api = {
  get: () => new Promise((resolve) => (answerList = () => resolve(service.map((note) => ({ ...note }))))),
  post: async (_path, body) => {
    const note = { ...record(`n${service.length + 1}`), ...body }
    service.push(note)
    return { ...note }
  },
  del: async (path) => {
    service = service.filter((note) => !path.split('/').includes(note.id))
  },
}

beforeEach(() => {
  vi.resetModules()
  localStorage.clear()
  setActivePinia(createPinia())
  service = [record('a'), record('b')]
})

afterEach(() => vi.restoreAllMocks())

async function storeWithList() {
  const notes = await import('../../frontend/core/notes/notesStore.js')
  notes.createNotesStore({ useApi: () => api, getServerBase: () => 'http://127.0.0.1:9' })
  const store = notes.useNotesStore()
  const first = store.fetchNotes()
  await vi.waitFor(() => expect(answerList).toBeTypeOf('function'))
  answerList()
  await first
  return store
}

test('a note created and another deleted while a list answer was on its way are listed as made, also after the next answer', async () => {
  const store = await storeWithList()
  answerList = undefined
  const late = store.fetchNotes()
  await vi.waitFor(() => expect(answerList).toBeTypeOf('function'))
  const before = service.map((note) => ({ ...note }))
  const created = await store.createNote({ title: 'Made meanwhile', type: 'note' })
  await store.deleteNote('b')
  // The answer as the service read it before either change.
  service = before
  answerList()
  await late
  expect(ids(store.notes)).toEqual(['a', created.id])
  await vi.waitFor(() => expect(ids(JSON.parse(localStorage.getItem(StorageKeys.cachedNotes)) ?? [])).toEqual(['a', created.id]))

  service = [record('a'), { ...created }]
  answerList = undefined
  const next = store.fetchNotes()
  await vi.waitFor(() => expect(answerList).toBeTypeOf('function'))
  answerList()
  await next
  expect(ids(store.notes)).toEqual(['a', created.id])
})
