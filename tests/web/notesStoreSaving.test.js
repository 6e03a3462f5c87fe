// The notes store's parts of the note page's save path: a conflict reported to the caller, a late
// read of another note, and fields kept when the page goes away.
import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { HttpError } from '../../frontend/core/httpError.js'

let useNotesStore
// The service as the store's API client sees it: per path, a function of the request.
let answers
const api = {
  get: (path) => answers.get(path),
  put: (path, body) => answers.put(path, body),
  post: (path, body) => answers.post(path, body),
  del: async () => null,
}

beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  setActivePinia(createPinia())
  answers = { get: async () => null, put: async () => null, post: async (_path, body) => ({ id: 'copy', version: 1, ...body }) }
  const notes = await import('../../frontend/core/notes/notesStore.js')
  notes.createNotesStore({ useApi: () => api, getServerBase: () => 'http://127.0.0.1:9' })
  useNotesStore = notes.useNotesStore
})

const record = (id, fields = {}) => ({ id, title: id, content: '', type: 'note', version: 1, updated_at: '2026-01-01T10:00:00.000Z', ...fields })
const queue = () => JSON.parse(localStorage.getItem(StorageKeys.offlineMutations) ?? '[]')

test.each([
  ['reports the conflict after reading the newer copy and keeping its text as a new note', { reportConflict: true }, 'rejects'],
  ['answers the newer copy as before, and sends nothing more', {}, 'answers'],
])('a conflict on the open note %s', async (_name, options, outcome) => {
  const store = useNotesStore()
  const newer = record('n1', { content: '<p>theirs</p>', version: 5 })
  answers.get = async () => newer
  await store.fetchNote('n1')
  store.currentNote = record('n1', { version: 4 })
  answers.put = async () => {
    throw new HttpError(409, { error: 'Version conflict' })
  }
  const posted = []
  const post = answers.post
  answers.post = (path, body) => {
    posted.push(body)
    return post(path, body)
  }
  const saved = store.updateNote('n1', { content: '<p>mine</p>' }, options)
  if (outcome === 'rejects') await expect(saved).rejects.toMatchObject({ status: 409, serviceText: { title: 'n1', content: '<p>theirs</p>' } })
  else await expect(saved).resolves.toMatchObject({ version: 5 })
  expect(store.currentNote).toMatchObject({ content: '<p>theirs</p>', version: 5 })
  expect(store.saving).toBe(false)
  expect(queue()).toEqual([])
  const copies = outcome === 'rejects' ? [{ title: 'n1 (conflict, Jan 1, 2026, 10:00 AM)', content: '<p>theirs</p>' }] : []
  expect(posted.map(({ title, content }) => ({ title, content }))).toEqual(copies)
  expect(store.conflictCopies.map((copy) => copy.title)).toEqual(copies.map((copy) => copy.title))
})

test('a read of a note answered after another note was asked for does not become the open note', async () => {
  const store = useNotesStore()
  let answerB
  answers.get = (path) =>
    path.endsWith('/b') ? new Promise((resolve) => (answerB = () => resolve(record('b')))) : Promise.resolve(record(path.split('/').at(-1)))
  const readB = store.fetchNote('b')
  await store.fetchNote('c')
  answerB()
  await readB
  expect(store.currentNote.id).toBe('c')
  // Still cached for when it is opened.
  window.dispatchEvent(new Event('pagehide'))
  expect(JSON.parse(localStorage.getItem(cachedNoteKey('b'))).id).toBe('b')
})

test('fields kept at the page going away are a queued change, on disk at once', () => {
  const store = useNotesStore()
  store.notes = [record('n1', { content: '<p>old</p>' })]
  store.keepUnsent('n1', { title: 'Typed', content: '<p>typed</p>' })
  // With the version the edit started from, so that a change made elsewhere meanwhile is seen.
  expect(queue()).toEqual([{ action: 'update', noteId: 'n1', version: 1 }])
  expect(JSON.parse(localStorage.getItem(cachedNoteKey('n1')))).toMatchObject({ title: 'Typed', content: '<p>typed</p>' })
  expect(JSON.parse(localStorage.getItem(StorageKeys.cachedNotes))[0]).toMatchObject({ title: 'Typed' })
})

test('a title being typed shows in the list and the open note with no request', async () => {
  const store = useNotesStore()
  const put = vi.fn()
  answers.put = put
  answers.get = async () => record('n1')
  store.notes = [record('n1'), record('n2')]
  await store.fetchNote('n1')
  store.showTitle('n1', 'Renamed')
  expect(store.notes.map((note) => note.title)).toEqual(['Renamed', 'n2'])
  expect(store.currentNote.title).toBe('Renamed')
  expect(put).not.toHaveBeenCalled()
})

test('a note read for an account goes unstored once another account takes the caches, even when the first comes back before the write', async () => {
  vi.useFakeTimers()
  try {
    const { claimCachesFor } = await import('../../frontend/core/notes/accountScope.js')
    claimCachesFor('me')
    const store = useNotesStore()
    answers.get = async () => record('r', { content: '<p>read</p>' })
    await store.fetchNote('r')
    expect(store.getCachedNoteData('r')).toEqual({ title: 'r', content: '<p>read</p>' })
    claimCachesFor('other')
    claimCachesFor('me')
    vi.advanceTimersByTime(3000)
    window.dispatchEvent(new Event('pagehide'))
    expect(localStorage.getItem(cachedNoteKey('r'))).toBe(null)
    expect(store.getCachedNoteData('r')).toBe(null)
  } finally {
    vi.useRealTimers()
  }
})
