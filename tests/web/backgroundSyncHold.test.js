import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { BACKGROUND_SYNC_INTERVAL_MS, createSyncDriver } from '../../frontend/core/notes/syncDriver.js'
import { createBackupState } from '../../frontend/pages/settings/backupState.js'
import { createFakeClock } from './support/fakeClock.js'

// The sync's own timer and holds are under test; the stores only count what it asks of them.
let clock
let stores
let background
beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
  clock = createFakeClock()
  stores = {
    notes: {
      currentNote: null,
      saving: false,
      syncOfflineMutations: vi.fn(async () => {}),
      fetchNotes: vi.fn(async () => true),
      fetchNote: vi.fn(async () => {}),
      hasPendingMutation: () => false,
      hasQueuedChanges: () => false,
      stopReconnecting: () => {},
    },
    tags: { fetchTags: vi.fn(async () => {}) },
  }
  background = createSyncDriver({
    notes: () => stores.notes,
    tags: () => stores.tags,
    clock,
    listen: async () => () => {},
    events: new EventTarget(),
  })
  background.start()
})

afterEach(() => {
  background.stop()
  delete window.nativeBridge
  vi.restoreAllMocks()
})

const tick = () => clock.advance(BACKGROUND_SYNC_INTERVAL_MS)
const listReads = () => stores.notes.fetchNotes.mock.calls.length

test('the timed sync waits while any hold is on and runs again once the last is released', async () => {
  const first = background.holdBackgroundSync()
  const second = background.holdBackgroundSync()
  await tick()
  first()
  first()
  await tick()
  expect(listReads()).toBe(0)
  second()
  await tick()
  expect(listReads()).toBe(1)
})

test('a sync asked for directly runs during a hold', async () => {
  const release = background.holdBackgroundSync()
  await background.sync()
  release()
  expect(listReads()).toBe(1)
})

// An account whose note list answers only when the test lets it.
function slowAccount({ listFails = false } = {}) {
  let answerList
  const listed = new Promise((resolve) => {
    answerList = resolve
  })
  const api = {
    async get(path) {
      if (path === '/api/notes') {
        await listed
        if (listFails) throw new Error('list refused')
        return [{ id: 'n1', title: 'One' }]
      }
      if (path === '/api/tags') return []
      return { id: 'n1', title: 'One', content: '<p>1</p>' }
    },
  }
  return { api, answerList }
}

test.each([
  ['a written file', {}, 'Backup saved — 1 notes exported'],
  ['a failed list', { listFails: true }, 'list refused'],
])('an export holds the timed sync until it ends with %s', async (_name, options, line) => {
  window.nativeBridge = { invoke: vi.fn(async (key) => (key === 'plugin:dialog|save' ? '/tmp/backup.json' : null)) }
  const { api, answerList } = slowAccount(options)
  const backup = createBackupState({ useApi: () => api, holdBackgroundSync: background.holdBackgroundSync })
  const exported = backup.exportAll()
  await tick()
  await tick()
  expect(listReads()).toBe(0)
  answerList()
  await exported
  expect(backup.state.message.text).toBe(line)
  await tick()
  expect(listReads()).toBe(1)
})
