// The host's journal of unsent work: which keys it holds, what a write of it carries, what a
// start puts back into page storage, and that a local change counts as kept only once the host
// answered.
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { journalChange, mayHoldUnsentWork, restoreWrites, unsentKeys, wantedEntries } from '../../frontend/core/notes/journalPlan.js'

const QUEUE = StorageKeys.offlineMutations
const copyA = cachedNoteKey('a')
const copyTemp = cachedNoteKey('temp_1')
const FIXED = [QUEUE, StorageKeys.replacedIds, StorageKeys.refusedNotes, StorageKeys.cacheOwner]

describe('the keys of unsent work', () => {
  test.each([
    ['an empty queue', { queue: [], refused: [], stashKeys: [] }, FIXED],
    ['a queued update and a creation', { queue: [{ action: 'update', noteId: 'a' }, { action: 'create', noteId: 'temp_1' }], refused: [], stashKeys: [] }, [...FIXED, copyA, copyTemp]],
    ['a refused note and another account’s stash', { queue: [], refused: ['a'], stashKeys: ['velnor_account_stash_u2'] }, [...FIXED, 'velnor_account_stash_u2', copyA]],
    ['a note both queued and refused, once', { queue: [{ action: 'update', noteId: 'a' }], refused: ['a'], stashKeys: [] }, [...FIXED, copyA]],
    ['damaged entries', { queue: [null, { noteId: 7 }, 'x'], refused: [3], stashKeys: [] }, FIXED],
  ])('%s', (_name, stored, keys) => {
    expect(unsentKeys(stored)).toEqual(keys)
  })

  test.each([
    [QUEUE, true],
    [copyA, true],
    ['velnor_account_stash_u2', true],
    [StorageKeys.cacheOwner, true],
    [StorageKeys.cachedNotes, false],
    [StorageKeys.accessToken, false],
    [StorageKeys.theme, false],
  ])('a write of %s may change it: %s', (key, may) => {
    expect(mayHoldUnsentWork(key)).toBe(may)
  })
})

describe('a write of the journal', () => {
  const stored = { [QUEUE]: '[{"action":"update","noteId":"a"}]', [copyA]: '{"id":"a","content":"new"}' }
  const readText = (key) => stored[key] ?? null

  test.each([
    ['written: everything new', new Map(), { put: stored, keep: [QUEUE, copyA] }],
    ['written: only what changed', new Map([[QUEUE, stored[QUEUE]], [copyA, '{"id":"a","content":"old"}']]), { put: { [copyA]: stored[copyA] }, keep: [QUEUE, copyA] }],
    ['nothing changed: the same keys kept, nothing put', new Map(Object.entries(stored)), { put: {}, keep: [QUEUE, copyA] }],
  ])('%s', (_name, sent, change) => {
    const wanted = wantedEntries(unsentKeys({ queue: [{ action: 'update', noteId: 'a' }], refused: [], stashKeys: [] }), readText)
    expect(journalChange(sent, wanted)).toEqual(change)
  })

  test('removed: a note the service has taken leaves the journal with its queue entry', () => {
    const sent = new Map(Object.entries(stored))
    const after = { [QUEUE]: '[]', [copyA]: stored[copyA] }
    const wanted = wantedEntries(unsentKeys({ queue: [], refused: [], stashKeys: [] }), (key) => after[key] ?? null)
    expect(journalChange(sent, wanted)).toEqual({ put: { [QUEUE]: '[]' }, keep: [QUEUE] })
  })
})

describe('what a start puts back', () => {
  const journal = { [QUEUE]: '[{"action":"update","noteId":"a"}]', [copyA]: '{"id":"a","content":"new"}' }
  test.each([
    ['restored: storage lost both, the copy before the queue', {}, [[copyA, journal[copyA]], [QUEUE, journal[QUEUE]]]],
    ['restored: storage holds an older copy', { [QUEUE]: journal[QUEUE], [copyA]: '{"id":"a","content":"old"}' }, [[copyA, journal[copyA]]]],
    ['nothing: storage holds the same', { ...journal }, []],
    ['nothing: an empty journal', {}, [], {}],
    ['nothing: no journal at all', {}, [], null],
    ['only texts: a damaged entry is left out', {}, [[QUEUE, journal[QUEUE]]], { [QUEUE]: journal[QUEUE], [copyA]: 5 }],
  ])('%s', (_name, stored, writes, held = journal) => {
    expect(restoreWrites(held, (key) => stored[key] ?? null)).toEqual(writes)
  })
})

describe('the journal through the host', () => {
  let host
  let journalModule
  beforeEach(async () => {
    vi.resetModules()
    localStorage.clear()
    host = { entries: {}, calls: [], refuse: null, held: [] }
    window.nativeBridge = {
      invoke(key, args) {
        host.calls.push({ key, args })
        if (key === 'plugin:journal|entries') return Promise.resolve({ ...host.entries })
        if (key !== 'plugin:journal|write') return Promise.resolve(null)
        return new Promise((resolve, reject) => {
          host.held.push(() => {
            if (host.refuse) return reject(host.refuse)
            const next = {}
            for (const k of args.keep) if (k in host.entries) next[k] = host.entries[k]
            host.entries = { ...next, ...args.put }
            resolve(null)
          })
        })
      },
    }
    journalModule = await import('../../frontend/core/notes/unsentJournal.js')
  })
  afterEach(() => {
    delete window.nativeBridge
  })
  const answerAll = async () => {
    while (host.held.length > 0) {
      host.held.shift()()
      await new Promise((resolve) => setTimeout(resolve, 0))
    }
  }

  test('a start puts back what storage lost and keeps watch over later writes', async () => {
    host.entries = { [QUEUE]: '[{"action":"create","noteId":"temp_1"}]', [copyTemp]: '{"id":"temp_1","content":"kept"}' }
    const started = journalModule.restoreUnsentWork()
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(localStorage.getItem(copyTemp)).toBe('{"id":"temp_1","content":"kept"}')
    expect(localStorage.getItem(QUEUE)).toBe('[{"action":"create","noteId":"temp_1"}]')
    await answerAll()
    await started
    const { writeText } = await import('../../frontend/core/storage.js')
    writeText(QUEUE, '[]')
    const kept = journalModule.unsentWorkKept()
    let settled = false
    void kept.then(() => (settled = true))
    await new Promise((resolve) => setTimeout(resolve, 0))
    expect(settled).toBe(false)
    await answerAll()
    await kept
    expect(host.entries).toEqual({ [QUEUE]: '[]' })
  })

  test('writes made together go in one call, and a refusal reaches the one waiting', async () => {
    const started = journalModule.restoreUnsentWork()
    await new Promise((resolve) => setTimeout(resolve, 0))
    await answerAll()
    await started
    const { writeText } = await import('../../frontend/core/storage.js')
    host.calls.length = 0
    writeText(copyA, '{"id":"a"}')
    writeText(QUEUE, '[{"action":"update","noteId":"a"}]')
    host.refuse = 'cannot write /data/unsent-journal.json: No space left on device'
    const kept = journalModule.unsentWorkKept()
    await new Promise((resolve) => setTimeout(resolve, 0))
    await answerAll()
    await expect(kept).rejects.toBe(host.refuse)
    expect(host.calls.filter((call) => call.key === 'plugin:journal|write')).toHaveLength(1)
    expect(journalModule.notKeptByJournal(host.refuse).message).toBe(
      'Not saved: the text could not be written to the disk (cannot write /data/unsent-journal.json: No space left on device). The text stays here, and it is saved once it can be.',
    )
  })
})
