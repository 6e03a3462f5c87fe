import { afterEach, describe, expect, test, vi } from 'vitest'
import { StorageKeys, keysWithPrefix, readJson, readJsonList, readText, writeJson, writeText } from '../../frontend/core/storage.js'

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
    writeText('velnor_cached_note_a', '{}')
    writeText('velnor_cached_note_b', '{}')
    writeText('velnor_cached_notes', '[]')
    expect(keysWithPrefix(StorageKeys.cachedNotePrefix).sort()).toEqual([
      'velnor_cached_note_a',
      'velnor_cached_note_b',
    ])
  })
})
