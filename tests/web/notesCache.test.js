import { createPinia, setActivePinia } from 'pinia'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { refuseWrites, refuseWritesOf } from './support/refusingStorage.js'
import { turnVisibility } from './support/visibility.js'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

let useNotesStore
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  setActivePinia(createPinia())
  const notes = await import('../../frontend/core/notes/notesStore.js')
  notes.createNotesStore({ useApi: () => ({}), getServerBase: () => 'http://127.0.0.1:9' })
  useNotesStore = notes.useNotesStore
})

const note = (id, content, updatedAt) => ({ id, title: id, content, type: 'note', version: 2, updated_at: updatedAt })

test('a cached list that lags behind the queue shows every queued note in its newest local form', () => {
  const old = '2026-01-01T10:00:00.000Z'
  const newer = '2026-01-01T10:05:00.000Z'
  localStorage.setItem(StorageKeys.cachedNotes, JSON.stringify([note('a', '<p>old</p>', old), note('b', '<p>b</p>', old)]))
  localStorage.setItem(cachedNoteKey('a'), JSON.stringify(note('a', '<p>edited</p>', newer)))
  localStorage.setItem(cachedNoteKey('temp_1'), JSON.stringify(note('temp_1', '<p>made offline</p>', newer)))
  localStorage.setItem(
    StorageKeys.offlineMutations,
    JSON.stringify([
      { action: 'update', noteId: 'a' },
      { action: 'create', noteId: 'temp_1' },
      { action: 'update', noteId: 'gone' },
    ]),
  )
  expect(useNotesStore().notes.map((n) => [n.id, n.content])).toEqual([
    ['a', '<p>edited</p>'],
    ['b', '<p>b</p>'],
    ['temp_1', '<p>made offline</p>'],
  ])
})

test('a change is queued at once; the whole cached list is rewritten a moment later', async () => {
  vi.useFakeTimers()
  const store = useNotesStore()
  await store.updateNote('temp_x', { content: '<p>x</p>' })
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'create', noteId: 'temp_x' }])
  expect(localStorage.getItem(StorageKeys.cachedNotes)).toBeNull()
  await vi.advanceTimersByTimeAsync(300)
  expect(JSON.parse(localStorage.getItem(StorageKeys.cachedNotes))).toEqual([])
  vi.useRealTimers()
})

test('a list stored before a replay answered reads its temporary entries through the id mapping', () => {
  const at = '2026-01-01T10:00:00.000Z'
  localStorage.setItem(
    StorageKeys.cachedNotes,
    JSON.stringify([note('temp_folder', '', at), { ...note('temp_child', '<p>child</p>', at), parent_id: 'temp_folder' }, note('b', '', at)]),
  )
  localStorage.setItem(StorageKeys.replacedIds, JSON.stringify({ temp_folder: 'f1', temp_child: 'c1' }))
  localStorage.setItem(cachedNoteKey('c1'), JSON.stringify({ ...note('c1', '<p>child, created</p>', at), parent_id: 'f1' }))
  expect(useNotesStore().notes.map((n) => [n.id, n.parent_id ?? null, n.content])).toEqual([
    ['f1', null, ''],
    ['c1', 'f1', '<p>child, created</p>'],
    ['b', null, ''],
  ])
})

test('a refused note is listed in its local form with its refusal, even when the list holds an older copy', () => {
  const at = '2026-01-01T10:00:00.000Z'
  localStorage.setItem(StorageKeys.cachedNotes, JSON.stringify([note('a', '<p>service</p>', '2026-01-02T00:00:00.000Z')]))
  localStorage.setItem(cachedNoteKey('a'), JSON.stringify({ ...note('a', '<p>mine</p>', at), syncError: 'Note not found' }))
  localStorage.setItem(StorageKeys.refusedNotes, '["a"]')
  const store = useNotesStore()
  expect(store.notes.map((n) => [n.content, n.syncError])).toEqual([['<p>mine</p>', 'Note not found']])
  expect(store.refusedNotes.map((n) => n.id)).toEqual(['a'])
})

// A note read from the service is stored a moment later; nothing may see an older copy meanwhile,
// and no newer local copy may be overwritten by it.
const read = note('r', '<p>read</p>', '2026-01-01T10:00:00.000Z')
const stored = () => JSON.parse(localStorage.getItem(cachedNoteKey('r')) ?? 'null')?.content ?? null
test.each([
  ['is read back before it is stored, and stored after the pause', () => {}, '<p>read</p>', null, '<p>read</p>'],
  ['is stored at once when the page goes away', () => window.dispatchEvent(new Event('pagehide')), '<p>read</p>', '<p>read</p>', '<p>read</p>'],
  ['is stored at once when the page is hidden', () => turnVisibility('hidden'), '<p>read</p>', '<p>read</p>', '<p>read</p>'],
  ['gives way to a local copy written after it', (cache) => cache.writeCachedNote('r', note('r', '<p>typed</p>')), '<p>typed</p>', '<p>typed</p>', '<p>typed</p>'],
  ['gives way to the removal of the note', (cache) => cache.removeCachedNote('r'), null, null, null],
  ['is dropped when another account owns the caches', () => localStorage.setItem(StorageKeys.cacheOwner, 'other'), null, null, null],
])('a read note waiting to be cached %s', async (_name, meanwhile, readBack, storedMeanwhile, storedAfter) => {
  vi.useFakeTimers()
  try {
    localStorage.setItem(StorageKeys.cacheOwner, 'me')
    const cache = (await import('../../frontend/core/notes/noteCache.js')).createNoteCache()
    const record = { ...read }
    cache.writeCachedNoteSoon('r', record)
    record.content = '<p>changed in the store</p>'
    expect(stored()).toBe(null)
    meanwhile(cache)
    expect(stored()).toBe(storedMeanwhile)
    expect(cache.readCachedNote('r')?.content ?? null).toBe(readBack)
    vi.advanceTimersByTime(1000)
    expect(stored()).toBe(storedAfter)
  } finally {
    vi.useRealTimers()
  }
})

test('each notes store has its own waiting copies: another one neither reads nor writes them', async () => {
  vi.useFakeTimers()
  try {
    localStorage.setItem(StorageKeys.cacheOwner, 'me')
    const { createNoteCache } = await import('../../frontend/core/notes/noteCache.js')
    const first = createNoteCache()
    const second = createNoteCache()
    first.writeCachedNoteSoon('r', read)
    expect(second.readCachedNote('r')).toBe(null)
    second.flushCachedNotes()
    expect(stored()).toBe(null)
    vi.advanceTimersByTime(1000)
    expect(stored()).toBe('<p>read</p>')
  } finally {
    vi.useRealTimers()
  }
})

describe('a copy storage refuses to write', () => {
  const copyOf = (id) => JSON.parse(localStorage.getItem(cachedNoteKey(id)))

  test('goes, rather than an older copy passing for the note as the service now has it', async () => {
    localStorage.setItem(cachedNoteKey('a'), JSON.stringify(note('a', '<p>older</p>', '2026-01-01')))
    const { createNoteCache } = await import('../../frontend/core/notes/noteCache.js')
    const cache = createNoteCache()
    refuseWritesOf(cachedNoteKey('a'))
    expect(cache.writeCachedNote('a', note('a', '<p>newer</p>', '2026-02-01'))).toBe(false)
    vi.restoreAllMocks()
    expect(cache.readCachedNote('a')).toBe(null)
  })

  test.each([
    ['a note nothing queued', [], null],
    ['a note already queued', [{ action: 'update', noteId: 'a' }], '<p>x</p>'],
  ])('of a local change whose queue is refused and whose older copy cannot be put back: %s', async (_name, queued, kept) => {
    localStorage.setItem(StorageKeys.offlineMutations, JSON.stringify(queued))
    localStorage.setItem(cachedNoteKey('a'), JSON.stringify(note('a', `<p>${'long '.repeat(200)}</p>`, '2026-01-01')))
    const { createNoteCache } = await import('../../frontend/core/notes/noteCache.js')
    const cache = createNoteCache()
    // Room for the short new copy only, and none for the queue.
    refuseWrites((key, value) => key === StorageKeys.offlineMutations || value.length > 500)
    const queue = [{ action: 'update', noteId: 'a' }]
    expect(cache.storeLocalChange('a', note('a', '<p>x</p>', '2026-02-01'), queue)).toBe(false)
    vi.restoreAllMocks()
    expect(copyOf('a')?.content ?? null).toBe(kept)
    expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual(queued)
  })
})
