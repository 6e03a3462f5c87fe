import { beforeEach, expect, test, vi } from 'vitest'
import { ref } from 'vue'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { refuseWrites } from './support/refusingStorage.js'

let cache, createLocalState, replayPort
beforeEach(async () => {
  vi.resetModules()
  localStorage.clear()
  cache = (await import('../../frontend/core/notes/noteCache.js')).createNoteCache()
  ;({ createLocalState } = await import('../../frontend/core/notes/localState.js'))
  ;({ replayPort } = await import('../../frontend/core/notes/replayPort.js'))
})

/** The replay's side of a notes store that holds `notes`, with the store's note cache. */
function portOver(notes) {
  const local = createLocalState()
  return replayPort({
    state: { notes: ref(notes), currentNote: ref(null), offline: ref(false) },
    cache,
    localCopy: (id) => cache.readCachedNote(id),
    local: () => local,
    listIndex: (id) => notes.findIndex((note) => note.id === id),
    writeList: () => {},
    notifyNoteIdReplaced: () => {},
    replaceEntry: () => {},
  })
}

test('a creation answered while its note was changed keeps the change where storage has room for one copy only', () => {
  const typed = { id: 'temp_1', title: 'Made offline', content: `<p>${'typed meanwhile '.repeat(40)}</p>`, type: 'note' }
  localStorage.setItem(cachedNoteKey('temp_1'), JSON.stringify(typed))
  localStorage.setItem(StorageKeys.offlineMutations, JSON.stringify([{ action: 'create', noteId: 'temp_1' }]))
  // No room for the note under its new id while the temporary copy is still there.
  refuseWrites((key) => key === cachedNoteKey('n1') && localStorage.getItem(cachedNoteKey('temp_1')) !== null)

  portOver([typed]).adoptCreated('temp_1', { id: 'n1', title: 'Made offline', content: '<p>sent</p>', type: 'note', version: 1 }, true)
  vi.restoreAllMocks()

  expect(JSON.parse(localStorage.getItem(cachedNoteKey('n1'))).content).toBe(typed.content)
  expect(localStorage.getItem(cachedNoteKey('temp_1'))).toBeNull()
  // The change typed meanwhile starts from the version just created.
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'update', noteId: 'n1', version: 1 }])
})

test('a change refused for good stays queued until storage keeps its refusal, so that its copy cannot go', () => {
  const edited = { id: 'a', title: 'Too big', content: '<p>mine</p>', type: 'note', version: 2 }
  localStorage.setItem(cachedNoteKey('a'), JSON.stringify(edited))
  localStorage.setItem(StorageKeys.offlineMutations, JSON.stringify([{ action: 'update', noteId: 'a' }]))
  const port = portOver([edited])
  refuseWrites((key) => key === StorageKeys.refusedNotes)
  port.refuse('a', 'Note too large', false)
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([{ action: 'update', noteId: 'a' }])

  // Refused again with room: the refusal is stored and the change leaves the queue.
  vi.restoreAllMocks()
  port.refuse('a', 'Note too large', false)
  expect(JSON.parse(localStorage.getItem(StorageKeys.refusedNotes))).toEqual(['a'])
  expect(JSON.parse(localStorage.getItem(StorageKeys.offlineMutations))).toEqual([])
  expect(JSON.parse(localStorage.getItem(cachedNoteKey('a'))).content).toBe('<p>mine</p>')
})
