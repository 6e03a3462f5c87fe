import { afterEach, describe, expect, test, vi } from 'vitest'
import { StorageKeys, cachedNoteKey, keysWithPrefix, readJson, readJsonList, readText, writeJson, writeText } from '../../frontend/core/storage.js'

afterEach(() => {
  vi.restoreAllMocks()
  localStorage.clear()
})

describe('reading', () => {
  test.each([
    ['a missing key', null, { fallback: [] }, []],
    ['bad JSON', '{not json', { fallback: null }, null],
    ['a stored object', '{"a":1}', { fallback: null }, { a: 1 }],
  ])('%s', (_name, stored, { fallback }, expected) => {
    if (stored !== null) localStorage.setItem('k', stored)
    expect(readJson('k', fallback)).toEqual(expected)
  })

  test('a list key holding something else reads as an empty list', () => {
    localStorage.setItem(StorageKeys.cachedNotes, '{"id":"x"}')
    expect(readJsonList(StorageKeys.cachedNotes)).toEqual([])
  })

  test('storage that throws reads as empty', () => {
    vi.spyOn(window, 'localStorage', 'get').mockImplementation(() => {
      throw new DOMException('denied', 'SecurityError')
    })
    expect(readText('k')).toBeNull()
    expect(readJsonList('k')).toEqual([])
  })
})

describe('writing', () => {
  test('a refused write answers false and leaves the earlier value intact', () => {
    writeJson('k', [1, 2])
    const real = window.localStorage
    const full = {
      getItem: (key) => real.getItem(key),
      setItem: () => {
        throw new DOMException('full', 'QuotaExceededError')
      },
    }
    vi.spyOn(window, 'localStorage', 'get').mockReturnValue(full)
    expect(writeJson('k', [1, 2, 3])).toBe(false)
    expect(writeText('k', 'x')).toBe(false)
    expect(readJson('k')).toEqual([1, 2])
  })

  test('note keys are found by prefix, and the list key is not one of them', () => {
    writeText(cachedNoteKey('a'), '{}')
    writeText(cachedNoteKey('b'), '{}')
    writeText(StorageKeys.cachedNotes, '[]')
    expect(keysWithPrefix(StorageKeys.cachedNotePrefix).sort()).toEqual([
      cachedNoteKey('a'),
      cachedNoteKey('b'),
    ])
  })
})

// The names are what earlier runs left in storage and what the quick-note page reads: a renamed
// key would lose the session, the caches and the unsent queue.
describe('the key names', () => {
  test.each([
    ['serverUrl', 'server_url'],
    ['accessToken', 'access_token'],
    ['refreshToken', 'refresh_token'],
    ['user', 'user'],
    ['theme', 'theme'],
    ['updateDismissedVersion', 'update_dismissed_version'],
    ['cachedNotes', 'velnor_cached_notes'],
    ['cachedNotePrefix', 'velnor_cached_note_'],
    ['cachedTags', 'velnor_cached_tags'],
    ['offlineMutations', 'velnor_offline_mutations'],
    ['aiConsentPrefix', 'velnor_ai_deepseek_consent_v1:'],
    ['cacheOwner', 'velnor_cache_owner'],
    ['accountStashPrefix', 'velnor_account_stash_'],
    ['replacedIds', 'velnor_replaced_ids'],
    ['refusedNotes', 'velnor_refused_notes'],
    ['sessionServer', 'velnor_session_server'],
    ['noteCopyOrder', 'velnor_note_copy_order'],
  ])('%s is stored as "%s"', (name, key) => {
    expect(StorageKeys[name]).toBe(key)
  })

  test("a note's copy is stored under the prefix and its id", () => {
    expect(cachedNoteKey('temp_1')).toBe('velnor_cached_note_temp_1')
  })
})
