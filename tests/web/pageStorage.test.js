// What the page does with the host's word on whether its storage reaches the disk: a change is
// not stored as saved while the disk cannot take it, and everything stored is written out anew
// when it can again.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { StorageKeys } from '../../frontend/core/storage.js'

const FOLDER = '/home/u/.local/share/com.velnor.desktop/webview'
const FULL = { state: 'full', folder: FOLDER, reason: 'No space left on device (0 KiB free)', sinceStart: false }
const READ_ONLY = { state: 'not_writable', folder: FOLDER, reason: 'Read-only file system', sinceStart: false }
const READ_ONLY_AT_START = { ...READ_ONLY, sinceStart: true }
const WRITABLE = { state: 'writable', folder: FOLDER, reason: null, sinceStart: false }

let pageStorage
let hostSays
let calls
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  calls = []
  hostSays = WRITABLE
  window.nativeBridge = {
    invoke(key) {
      calls.push(key)
      return Promise.resolve(key === 'plugin:page-storage|status' ? hostSays : null)
    },
  }
  pageStorage = await import('../../frontend/core/pageStorage.js')
})

afterEach(() => {
  vi.restoreAllMocks()
  delete window.nativeBridge
})

describe('the host message as the page reads it', () => {
  test.each([
    ['writable', WRITABLE, 'writable'],
    ['full', FULL, 'full'],
    ['read-only', READ_ONLY, 'not_writable'],
    ['an unknown state', { state: 'maybe' }, 'writable'],
    ['no message', null, 'writable'],
    ['a text', 'full', 'writable'],
  ])('%s', (_name, message, state) => {
    expect(pageStorage.readHealth(message).state).toBe(state)
  })

  test.each([
    ['full to writable', FULL, WRITABLE, 'true'],
    ['read-only to writable', READ_ONLY, WRITABLE, 'true'],
    ['full to read-only', FULL, READ_ONLY, 'false'],
    ['writable to full', WRITABLE, FULL, 'false'],
    ['writable to writable', WRITABLE, WRITABLE, 'false'],
  ])('%s: back again is %s', (_name, previous, next, back) => {
    expect(String(pageStorage.cameBack(pageStorage.readHealth(previous), pageStorage.readHealth(next)))).toBe(back)
  })
})

describe('what the user is told', () => {
  test.each([
    ['full', FULL, 'Not saved: the disk is full. The text stays here, and it is saved once there is room.'],
    ['read-only', READ_ONLY, 'Not saved: the data folder cannot be written (Read-only file system). The text stays here, and it is saved once it can be.'],
    [
      'read-only since the start',
      READ_ONLY_AT_START,
      'Not saved: the data folder could not be written when Velnor started (Read-only file system). Copy the text elsewhere, make the folder writable and start Velnor again.',
    ],
  ])('the badge, %s', (_name, message, text) => {
    const error = pageStorage.notKeptOnDisk(pageStorage.readHealth(message))
    expect(error.message).toBe(text)
    expect(error.notKept).toBe(true)
  })

  test('the sign-in page names the folder and why, and says nothing while it can be written', () => {
    expect(pageStorage.diskProblemLine(pageStorage.readHealth(WRITABLE))).toBe(null)
    expect(pageStorage.diskProblemLine(pageStorage.readHealth(READ_ONLY_AT_START))).toBe(
      `Velnor cannot save to ${FOLDER}: Read-only file system. Nothing you do now is kept after Velnor ends: make the folder writable and start Velnor again.`,
    )
    expect(pageStorage.diskProblemLine(pageStorage.readHealth(FULL))).toBe(`Velnor cannot save to ${FOLDER}: the disk is full. Until it can, nothing new is kept after Velnor ends.`)
  })
})

test('when the disk takes writes again every key is written anew, and then the listeners hear it', () => {
  localStorage.setItem('velnor_offline_mutations', '[{"action":"update","noteId":"n1"}]')
  localStorage.setItem('velnor_cached_note_n1', '{"id":"n1"}')
  const order = []
  const storageProto = Object.getPrototypeOf(localStorage)
  const remove = storageProto.removeItem
  vi.spyOn(storageProto, 'removeItem').mockImplementation(function (key) {
    order.push(`remove ${key}`)
    return remove.call(this, key)
  })
  pageStorage.onPageStorageBack(() => order.push('heard'))
  pageStorage.takePageStorageHealth(FULL)
  pageStorage.takePageStorageHealth(FULL)
  expect(order).toEqual([])
  pageStorage.takePageStorageHealth(WRITABLE)
  expect(order.slice(-1)).toEqual(['heard'])
  expect(order.filter((step) => step.startsWith('remove')).sort()).toEqual(['remove velnor_cached_note_n1', 'remove velnor_offline_mutations'])
  expect(localStorage.getItem('velnor_offline_mutations')).toBe('[{"action":"update","noteId":"n1"}]')
  expect(localStorage.getItem('velnor_cached_note_n1')).toBe('{"id":"n1"}')
  // Only a change back: writable again does not write everything once more.
  pageStorage.takePageStorageHealth(WRITABLE)
  expect(order.filter((step) => step === 'heard')).toHaveLength(1)
})

describe('the notes store', () => {
  async function store(useApi = () => ({})) {
    const { createPinia, setActivePinia } = await import('pinia')
    setActivePinia(createPinia())
    const notes = await import('../../frontend/core/notes/notesStore.js')
    notes.createNotesStore({ useApi, getServerBase: () => 'http://127.0.0.1:9' })
    return notes.useNotesStore()
  }

  test.each([
    ['full', FULL, 'Not saved: the disk is full.'],
    ['read-only', READ_ONLY, 'Not saved: the data folder cannot be written (Read-only file system).'],
  ])('asks the host before a local change and, with the disk %s, stores nothing and says so', async (_name, message, start) => {
    const notes = await store()
    hostSays = message
    const failure = await notes.updateNote('temp_x', { content: '<p>typed</p>' }).catch((error) => error)
    expect(failure.notKept).toBe(true)
    expect(failure.message.startsWith(start)).toBe(true)
    expect(calls).toContain('plugin:page-storage|status')
    expect(localStorage.getItem(StorageKeys.offlineMutations)).toBe(null)
    expect(localStorage.getItem('velnor_cached_note_temp_x')).toBe(null)
    expect(notes.saving).toBe(false)

    // Room again: the same change is stored and queued (a note made here is queued as made).
    hostSays = WRITABLE
    await notes.updateNote('temp_x', { content: '<p>typed</p>' })
    expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'create', noteId: 'temp_x' }])
  })

  // Each row: how the note comes to be made here rather than by the service.
  test.each([
    ['inside a notebook made here', { title: 'Plan', parent_id: 'temp_notebook' }, () => ({})],
    ['while the service cannot be reached', { title: 'Plan' }, () => ({ post: () => Promise.reject(Object.assign(new Error('Network Error'), { status: 0 })) })],
  ])('a note made here %s, with the disk full, is not stored or listed, and says so; with room again it is', async (_name, fields, api) => {
    const notes = await store(api)
    hostSays = FULL
    const failure = await notes.createNote({ ...fields }).catch((error) => error)
    expect(failure.notKept).toBe(true)
    expect(failure.message.startsWith('Not saved: the disk is full.')).toBe(true)
    expect(localStorage.getItem(StorageKeys.offlineMutations)).toBe(null)
    expect(notes.notes).toEqual([])

    hostSays = WRITABLE
    const made = await notes.createNote({ ...fields })
    expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'create', noteId: made.id }])
    expect(notes.notes.map((note) => note.id)).toEqual([made.id])
  })
})

describe('while the disk cannot take writes', () => {
  test('the queue is not replayed, and it is once the disk takes writes again', async () => {
    const { createSyncDriver } = await import('../../frontend/core/notes/syncDriver.js')
    const notes = { syncOfflineMutations: vi.fn(async () => {}), hasQueuedChanges: () => true, stopReconnecting: () => {} }
    const driver = createSyncDriver({ notes: () => notes, tags: () => ({}), listen: async () => () => {}, events: new EventTarget(), isOnline: () => false })
    driver.start()
    try {
      hostSays = FULL
      await driver.replay()
      expect(notes.syncOfflineMutations).not.toHaveBeenCalled()
      hostSays = WRITABLE
      pageStorage.takePageStorageHealth(WRITABLE)
      await vi.waitFor(() => expect(notes.syncOfflineMutations).toHaveBeenCalledTimes(1))
    } finally {
      driver.stop()
    }
  })

  test('the caches the service can send again are not written', async () => {
    const { createNoteCache } = await import('../../frontend/core/notes/noteCache.js')
    const { writeCachedTags } = await import('../../frontend/core/stores/tagsCache.js')
    const cache = createNoteCache()
    pageStorage.takePageStorageHealth(FULL)
    expect(cache.writeCachedList([{ id: 'n1', title: 'A' }])).toBe(false)
    expect(cache.writeCachedNote('n1', { id: 'n1', title: 'A' })).toBe(false)
    expect(writeCachedTags([{ id: 't1', name: 'x' }])).toBe(false)
    expect(localStorage.length).toBe(0)
    pageStorage.takePageStorageHealth(WRITABLE)
    expect(cache.writeCachedList([{ id: 'n1', title: 'A' }])).toBe(true)
    expect(cache.writeCachedNote('n1', { id: 'n1', title: 'A' })).toBe(true)
  })
})
