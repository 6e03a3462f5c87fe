import { describe, expect, test, vi } from 'vitest'
import {
  MISSING_NOTES,
  backupFileName,
  buildBackup,
  collectBackup,
  importLine,
  importPlan,
  mapInOrder,
  parseBackup,
  restoreBackup,
  serializeBackup,
} from '../../frontend/core/backup.js'
import { HttpError } from '../../frontend/core/httpError.js'

test.each([
  ['5 March 2025', new Date(2025, 2, 5, 12), 'velnor-backup-2025-03-05.json'],
  ['just after local midnight', new Date(2024, 11, 31, 0, 0, 1), 'velnor-backup-2024-12-31.json'],
  ['just before local midnight', new Date(2026, 0, 9, 23, 59, 59), 'velnor-backup-2026-01-09.json'],
  ['a year below 1000', new Date(987, 5, 7, 12), 'velnor-backup-0987-06-07.json'],
])('the default name on %s', (_name, date, expected) => {
  expect(backupFileName(date)).toBe(expected)
})

test('the file: members in order, two blanks per level, no final line end', () => {
  const text = serializeBackup(buildBackup([{ id: 'n1', title: 'Grüße' }], [{ id: 't', name: 'a', color: null }], new Date(Date.UTC(2025, 2, 5, 8, 9, 10, 11))))
  expect(Object.keys(JSON.parse(text))).toEqual(['exported_at', 'app', 'version', 'notes', 'tags'])
  expect(JSON.parse(text).exported_at).toBe('2025-03-05T08:09:10.011Z')
  expect(text.split('\n')[1]).toBe('  "exported_at": "2025-03-05T08:09:10.011Z",')
  expect(text.endsWith('}')).toBe(true)
})

test.each([
  ['a top-level array', '[]', MISSING_NOTES],
  ['an empty object', '{}', MISSING_NOTES],
  ['notes as an object', '{"notes":{}}', MISSING_NOTES],
  ['null', 'null', MISSING_NOTES],
  ['a string', '"notes"', MISSING_NOTES],
])('parsing %s fails with %j', (_name, text, message) => {
  expect(() => parseBackup(text)).toThrow(message)
})

test('text that is no JSON fails with the parser message', () => {
  expect(() => parseBackup('not json')).toThrow(SyntaxError)
})

test.each([
  ['tags missing', '{"notes":[]}', []],
  ['tags malformed', '{"notes":[],"tags":{"a":1}}', []],
  ['tags given', '{"notes":[],"tags":[{"id":"t"}]}', [{ id: 't' }]],
])('%s', (_name, text, tags) => {
  expect(parseBackup(text)).toEqual({ notes: [], tags })
})

test('the plan puts notebooks first, each group in file order', () => {
  const notes = [{ id: 'a', type: 'note' }, { id: 'b', type: 'folder' }, { id: 'c' }, { id: 'd', type: 'folder' }]
  expect(importPlan(notes)).toEqual({
    notebooks: [notes[1], notes[3]],
    notes: [notes[0], notes[2]],
    total: 4,
  })
})

test.each([
  [10, 0, 'Restored 10 items from backup'],
  [9, 1, 'Restored 9 items from backup; 1 failed'],
  [0, 4, 'Restored 0 items from backup; 4 failed'],
])('%i restored, %i failed: %j', (restored, failed, line) => {
  expect(importLine(restored, failed)).toBe(line)
})

test('mapInOrder keeps the order and never runs more than the limit', async () => {
  let running = 0
  let peak = 0
  const results = await mapInOrder([5, 1, 4, 2, 3, 0, 6, 2], 3, async (ms, index) => {
    running += 1
    peak = Math.max(peak, running)
    await new Promise((resolve) => setTimeout(resolve, ms))
    running -= 1
    return index
  })
  expect(results).toEqual([0, 1, 2, 3, 4, 5, 6, 7])
  expect(peak).toBe(3)
})

// An API client over a tiny in-memory service that records every call.
function fakeApi({ failTitles = [], failTagNames = [], existingTags = [], failLinks = false, failLookup = false, fullFails = [] } = {}) {
  const calls = []
  let next = 1
  const tags = [...existingTags]
  return {
    calls,
    get: vi.fn(async (path, params) => {
      calls.push(['GET', path, params])
      if (path === '/api/tags') {
        if (failLookup && calls.filter((c) => c[1] === '/api/tags').length > 0) throw new HttpError(503)
        return tags
      }
      if (path === '/api/notes') return [{ id: 'x', title: 'X' }, { id: 'y', title: 'Y' }]
      const id = path.split('/').pop()
      if (fullFails.includes(id)) throw new HttpError(404)
      return { id, title: id.toUpperCase(), content: `<p>${id}</p>` }
    }),
    post: vi.fn(async (path, body) => {
      calls.push(['POST', path, body])
      if (path === '/api/tags') {
        if (failTagNames.includes(body.name) || tags.some((tag) => tag.name === body.name)) throw new HttpError(409)
        const tag = { id: `new-t${next++}`, ...body }
        tags.push(tag)
        return tag
      }
      if (path === '/api/notes') {
        if (failTitles.includes(body.title)) throw new HttpError(500)
        return { id: `new-n${next++}`, ...body }
      }
      if (failLinks) throw new HttpError(500)
      return null
    }),
  }
}

describe('restoreBackup', () => {
  const backup = () => ({
    tags: [{ id: 't1', name: 'work', color: '#f00' }, { id: 't2', name: 'home' }],
    notes: [
      { id: 'n1', type: 'note', title: 'Under B', parent_id: 'b', tags: [{ id: 't1' }, { id: 't2' }, { id: 'gone' }] },
      { id: 'b', type: 'folder', title: 'B', content: '<p>b</p>', parent_id: 'a' },
      { id: 'child', type: 'note', title: '', parent_id: 'n2' },
      { id: 'n2', title: 'Page', parent_id: null },
      { id: 'n3', type: 'note', title: 'After page', parent_id: 'n2' },
    ],
  })

  test('tags, then notebooks at the top level, then notes with mapped parents and links with {}', async () => {
    const api = fakeApi()
    const progress = []
    const outcome = await restoreBackup(api, backup(), { progress: (text) => progress.push(text) })
    expect(outcome).toEqual({ restored: 5, failed: 0 })
    expect(api.calls.filter((c) => c[0] === 'POST')).toEqual([
      ['POST', '/api/tags', { name: 'work', color: '#f00' }],
      ['POST', '/api/tags', { name: 'home', color: null }],
      ['POST', '/api/notes', { title: 'B', content: '<p>b</p>', type: 'folder' }],
      ['POST', '/api/notes', { title: 'Under B', content: '', type: 'note', parent_id: 'new-n3' }],
      ['POST', '/api/notes/new-n4/tags/new-t1', {}],
      ['POST', '/api/notes/new-n4/tags/new-t2', {}],
      // Listed before its parent: at the top level.
      ['POST', '/api/notes', { title: 'Untitled', content: '', type: 'note', parent_id: null }],
      ['POST', '/api/notes', { title: 'Page', content: '', type: 'note', parent_id: null }],
      ['POST', '/api/notes', { title: 'After page', content: '', type: 'note', parent_id: 'new-n6' }],
    ])
    expect(progress).toEqual([
      'Creating tag: work...',
      'Creating tag: home...',
      'Importing notebook 1/5: B...',
      'Importing note 2/5: Under B...',
      'Importing note 3/5: Untitled...',
      'Importing note 4/5: Page...',
      'Importing note 5/5: After page...',
    ])
  })

  test('an existing tag name is linked to that tag', async () => {
    const api = fakeApi({ existingTags: [{ id: 'old-work', name: 'work', color: null }] })
    await restoreBackup(api, { tags: [{ id: 't1', name: 'work' }], notes: [{ id: 'n', type: 'note', title: 'N', tags: [{ id: 't1' }] }] })
    expect(api.calls.at(-1)).toEqual(['POST', '/api/notes/new-n1/tags/old-work', {}])
  })

  test('every failure is counted: a tag not found, a notebook, its note falls to the top level, a link', async () => {
    const api = fakeApi({ failTagNames: ['home'], failTitles: ['B', 'Page'], failLinks: true })
    const report = vi.fn()
    const outcome = await restoreBackup(api, backup(), { report })
    // home unmapped (1), B (1), Page (1), the work link of "Under B" (1).
    expect(outcome).toEqual({ restored: 3, failed: 4 })
    expect(api.calls).toContainEqual(['POST', '/api/notes', { title: 'Under B', content: '', type: 'note', parent_id: null }])
    expect(report.mock.calls.map(([what, title]) => [what, title])).toEqual([
      ['tag', 'home'],
      ['notebook', 'B'],
      ['tag link', 'Under B'],
      ['note', 'Page'],
    ])
  })

  test('a failed look-up after a failed tag creation ends the import', async () => {
    const api = fakeApi({ failTagNames: ['work'], failLookup: true })
    await expect(restoreBackup(api, backup())).rejects.toThrow('HTTP 503')
    expect(api.calls.some((c) => c[1] === '/api/notes')).toBe(false)
  })

  test('entries that are no records fail without a request', async () => {
    const api = fakeApi()
    const outcome = await restoreBackup(api, { tags: [null], notes: [null, 7, { title: 'ok' }] })
    expect(outcome).toEqual({ restored: 1, failed: 3 })
    expect(api.calls.filter((c) => c[0] === 'POST')).toHaveLength(1)
  })
})

test('collectBackup keeps the list order and uses the list entry of a record that failed', async () => {
  const api = fakeApi({ fullFails: ['x'] })
  const { backup, missed } = await collectBackup(api, () => new Date(Date.UTC(2025, 0, 1)))
  expect(api.calls[0]).toEqual(['GET', '/api/notes', { all: 'true' }])
  expect(api.calls[1]).toEqual(['GET', '/api/tags', undefined])
  expect(backup.notes).toEqual([{ id: 'x', title: 'X' }, { id: 'y', title: 'Y', content: '<p>y</p>' }])
  expect(missed).toEqual(['x'])
})
