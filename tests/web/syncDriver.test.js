import { expect, test, vi } from 'vitest'
import {
  BACKGROUND_SYNC_INTERVAL_MS,
  RECONNECTED_NOTICE_MS,
  RECONNECT_INTERVAL_MS,
  TRAY_SYNC_EVENT,
  createSyncDriver,
} from '../../frontend/core/notes/syncDriver.js'
import { createFakeClock } from './support/fakeClock.js'

// The driver on a clock of its own, over stores that only record what they are asked.
function drivenPage({ queued = false } = {}) {
  const clock = createFakeClock(1_000_000)
  const calls = []
  const replays = { running: 0, most: 0, gate: null }
  const called =
    (name, answer = async () => {}) =>
    (...args) => {
      calls.push(name)
      return answer(...args)
    }
  const notes = {
    currentNote: null,
    saving: false,
    syncOfflineMutations: called('replay', async () => {
      replays.running += 1
      replays.most = Math.max(replays.most, replays.running)
      await replays.gate
      replays.running -= 1
    }),
    fetchNotes: called('fetchNotes', async () => true),
    fetchNote: called('fetchNote'),
    checkConnection: called('checkConnection'),
    endReconnectedNotice: called('endReconnectedNotice'),
    stopReconnecting: called('stopReconnecting'),
    hasPendingMutation: () => false,
    hasQueuedChanges: () => queued,
  }
  const tags = { fetchTags: called('fetchTags') }
  const events = new EventTarget()
  const host = { listeners: new Map(), unlistened: 0 }
  const listen = async (name, listener) => {
    host.listeners.set(name, listener)
    return () => {
      host.listeners.delete(name)
      host.unlistened += 1
    }
  }
  const driver = createSyncDriver({ notes: () => notes, tags: () => tags, clock, listen, events, isOnline: () => true })
  const count = (name) => calls.filter((call) => call === name).length
  return { clock, calls, count, replays, notes, events, host, driver }
}

const online = (page) => page.events.dispatchEvent(new Event('online'))
const traySync = (page) => page.host.listeners.get(TRAY_SYNC_EVENT)?.(null)
const settle = () => new Promise((resolve) => setTimeout(resolve))
const counted = ['replay', 'fetchNotes', 'fetchTags', 'checkConnection', 'endReconnectedNotice']

// Each rule: what happens, then how often the stores were asked for each action afterwards.
test.each([
  {
    rule: 'no timed sync before 60 s have passed since the start',
    run: async ({ driver, clock }) => {
      driver.start()
      await clock.advance(BACKGROUND_SYNC_INTERVAL_MS - 1)
    },
    asked: {},
  },
  {
    rule: 'a timed sync at 60 s: the replay, then the list and the tags',
    run: async ({ driver, clock }) => {
      driver.start()
      await clock.advance(BACKGROUND_SYNC_INTERVAL_MS)
    },
    asked: { replay: 1, fetchNotes: 1, fetchTags: 1 },
    then: ({ driver, clock, calls }) => {
      expect(calls.slice(0, 2)).toEqual(['replay', 'fetchNotes'])
      expect(driver.lastSyncTime.value).toBe(clock.now())
    },
  },
  {
    rule: 'a timed sync every 60 s',
    run: async ({ driver, clock }) => {
      driver.start()
      await clock.advance(3 * BACKGROUND_SYNC_INTERVAL_MS)
    },
    asked: { replay: 3, fetchNotes: 3, fetchTags: 3 },
  },
  {
    rule: 'a hold skips the timed syncs while it is on',
    run: async ({ driver, clock }) => {
      driver.start()
      const release = driver.holdBackgroundSync()
      await clock.advance(2 * BACKGROUND_SYNC_INTERVAL_MS)
      release()
      await clock.advance(BACKGROUND_SYNC_INTERVAL_MS)
    },
    asked: { replay: 1, fetchNotes: 1, fetchTags: 1 },
  },
  {
    rule: 'a start with changes queued and the network up replays at once',
    page: { queued: true },
    run: async ({ driver }) => {
      driver.start()
      await settle()
    },
    asked: { replay: 1 },
  },
  {
    rule: 'offline: the first probe 10 s later, not at once',
    run: async ({ driver, clock }) => {
      driver.onStoreEvent('offline')
      await clock.advance(RECONNECT_INTERVAL_MS - 1)
    },
    asked: {},
  },
  {
    rule: 'offline: a probe every 10 s, started or not, however often it is reported',
    run: async ({ driver, clock }) => {
      driver.onStoreEvent('offline')
      await clock.advance(RECONNECT_INTERVAL_MS / 2)
      driver.onStoreEvent('offline')
      await clock.advance(RECONNECT_INTERVAL_MS * 2.5)
    },
    asked: { checkConnection: 3 },
  },
  {
    rule: 'a stopped probe probes no more',
    run: async ({ driver, clock }) => {
      driver.onStoreEvent('offline')
      await clock.advance(RECONNECT_INTERVAL_MS)
      driver.onStoreEvent('probe-stopped')
      await clock.advance(RECONNECT_INTERVAL_MS * 3)
    },
    asked: { checkConnection: 1 },
  },
  {
    rule: 'reconnected: the probe stops, the replay and then the list, the notice ends 3 s later',
    run: async ({ driver, clock }) => {
      driver.onStoreEvent('offline')
      await clock.advance(RECONNECT_INTERVAL_MS)
      driver.onStoreEvent('reconnected')
      await clock.advance(RECONNECTED_NOTICE_MS - 1)
    },
    asked: { checkConnection: 1, replay: 1, fetchNotes: 1 },
    then: async ({ clock, calls, count }) => {
      expect(calls.slice(1)).toEqual(['replay', 'fetchNotes'])
      await clock.advance(1)
      expect(count('endReconnectedNotice')).toBe(1)
      await clock.advance(RECONNECT_INTERVAL_MS * 3)
      expect(count('checkConnection')).toBe(1)
    },
  },
  {
    rule: '"online" replays while started, and not after the stop',
    run: async (page) => {
      page.driver.start()
      online(page)
      await settle()
      page.driver.stop()
      online(page)
      await settle()
    },
    asked: { replay: 1 },
  },
  {
    rule: '"tray-sync" runs a whole sync',
    run: async (page) => {
      page.driver.start()
      await settle()
      traySync(page)
      await settle()
    },
    asked: { replay: 1, fetchNotes: 1, fetchTags: 1 },
  },
  {
    rule: 'a change queued while online replays only while started',
    run: async ({ driver }) => {
      driver.onStoreEvent('queued-online')
      await settle()
      driver.start()
      driver.onStoreEvent('queued-online')
      await settle()
    },
    asked: { replay: 1 },
  },
])('$rule', async ({ page: options, run, asked, then }) => {
  const page = drivenPage(options)
  await run(page)
  const expected = Object.fromEntries(counted.map((name) => [name, asked[name] ?? 0]))
  expect(Object.fromEntries(counted.map((name) => [name, page.count(name)]))).toEqual(expected)
  await then?.(page)
  page.driver.stop()
})

test('one replay at a time however many triggers come; one more afterwards for what came meanwhile', async () => {
  const page = drivenPage()
  let open
  page.replays.gate = new Promise((resolve) => {
    open = resolve
  })
  page.driver.start()
  await settle()
  const finished = page.driver.replay()
  for (let i = 0; i < 3; i += 1) online(page)
  traySync(page)
  traySync(page)
  page.driver.onStoreEvent('queued-online')
  page.driver.onStoreEvent('reconnected')
  await settle()
  expect([page.count('replay'), page.replays.running]).toEqual([1, 1])

  page.replays.gate = null
  open()
  await finished
  await settle()
  expect(page.count('replay')).toBe(2)
  expect(page.replays.most).toBe(1)
  // The one "tray-sync" that got through and the reconnect each read the list once.
  expect([page.count('fetchNotes'), page.count('fetchTags')]).toEqual([2, 1])
  page.driver.stop()
})

test('stop clears every timer and listener and ends the probing', async () => {
  const page = drivenPage()
  page.driver.start()
  await settle()
  page.driver.onStoreEvent('offline')
  page.driver.onStoreEvent('reconnected')
  page.driver.onStoreEvent('offline')
  await settle()
  // The 60 s sync, the probe and the notice.
  expect(page.clock.pending()).toBe(3)

  page.driver.stop()
  expect(page.clock.pending()).toBe(0)
  expect([page.host.listeners.size, page.host.unlistened]).toEqual([0, 1])
  expect(page.count('stopReconnecting')).toBe(1)
  const before = page.calls.length
  online(page)
  page.driver.onStoreEvent('queued-online')
  await page.clock.advance(10 * BACKGROUND_SYNC_INTERVAL_MS)
  expect(page.calls.slice(before)).toEqual([])
})

test('a host listener that answers after the stop goes at once', async () => {
  const page = drivenPage()
  let answer
  const unlisten = vi.fn()
  const driver = createSyncDriver({
    notes: () => page.notes,
    tags: () => ({ fetchTags: async () => {} }),
    clock: page.clock,
    events: page.events,
    listen: () => new Promise((resolve) => (answer = resolve)),
  })
  driver.start()
  driver.stop()
  answer(unlisten)
  await settle()
  expect(unlisten).toHaveBeenCalledTimes(1)
})
