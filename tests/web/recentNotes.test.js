import { describe, expect, test } from 'vitest'

process.env.TZ = 'America/New_York'
const { ageOf, recentNotes, snippetOf } = await import('../../frontend/pages/welcome/recentNotes.js')

describe('snippetOf', () => {
  const paragraph = 'abcdefghij'.repeat(30)
  test.each([
    ['a 300-character paragraph', `<p>${paragraph}</p>`, `${paragraph.slice(0, 120)}…`],
    ['exactly 120 characters', `<p>${paragraph.slice(0, 120)}</p>`, paragraph.slice(0, 120)],
    ['markup with runs of white space', '<p>  <b>x</b>\n\n\t  y </p><p>z</p>', 'x y z'],
    ['character references', '<p>a &amp; b &lt;c&gt; &#39;d&#39;</p>', 'a &amp; b &lt;c&gt; &#39;d&#39;'],
    ['a "<" that opens no tag', 'a < b', 'a < b'],
    ['only markup', '<p></p><p><br></p>', ''],
    ['no content', '', ''],
    ['a missing content', undefined, ''],
    ['a null content', null, ''],
  ])('%s', (_name, content, snippet) => {
    expect(snippetOf(content)).toBe(snippet)
  })

  test('a cut never splits a character of two code units', () => {
    const snippet = snippetOf(`${'a'.repeat(119)}😀 and more`)
    expect(snippet).toBe(`${'a'.repeat(119)}…`)
  })
})

describe('ageOf on a fixed clock', () => {
  const now = Date.parse('2025-03-12T17:00:00Z')
  const ago = (ms) => new Date(now - ms).toISOString()
  const MINUTE = 60000
  test.each([
    ['30 seconds', ago(30000), 'Just now'],
    ['a time slightly ahead of the clock', ago(-5000), 'Just now'],
    ['1 minute', ago(MINUTE), '1m ago'],
    ['59 minutes', ago(59 * MINUTE + 59000), '59m ago'],
    ['60 minutes', ago(60 * MINUTE), '1h ago'],
    ['23 hours 59 minutes', ago(24 * 60 * MINUTE - MINUTE), '23h ago'],
    ['24 hours', ago(24 * 60 * MINUTE), '1d ago'],
    ['6 days', ago(6 * 24 * 60 * MINUTE), '6d ago'],
    ['7 days', ago(7 * 24 * 60 * MINUTE), 'Mar 5'],
    ['a year', '2024-03-12T17:00:00Z', 'Mar 12'],
  ])('%s', (_name, updatedAt, age) => {
    expect(ageOf(updatedAt, now)).toBe(age)
  })

  test('an unreadable time gives no age', () => {
    expect(ageOf('soon', now)).toBe('')
  })
})

describe('recentNotes', () => {
  const note = (id, updatedAt, type = 'note') => ({ id, type, updated_at: updatedAt })
  const ids = (list) => list.map((entry) => entry.id)

  test('the 12 newest notes of 20, newest first, without notebooks', () => {
    const list = []
    for (let i = 0; i < 20; i += 1) list.push(note(`n${i}`, new Date(Date.UTC(2025, 0, 1 + ((i * 7) % 20))).toISOString()))
    for (let i = 0; i < 3; i += 1) list.push(note(`f${i}`, '2030-01-01T00:00:00Z', 'folder'))
    const expected = [...list]
      .filter((entry) => entry.type === 'note')
      .sort((a, b) => Date.parse(b.updated_at) - Date.parse(a.updated_at))
      .slice(0, 12)
    expect(ids(recentNotes(list))).toEqual(ids(expected))
  })

  test('times of different forms are compared as moments', () => {
    const list = [
      note('service', '2025-03-05 10:00:00.123456+00:00'),
      note('local', '2025-03-05T09:30:00.000Z'),
      note('offset', '2025-03-05T11:45:00+02:00'),
    ]
    expect(ids(recentNotes(list))).toEqual(['service', 'offset', 'local'])
  })

  test('notes of the same time keep their list order; a note without a time comes last', () => {
    const list = [note('a', null), note('b', '2025-01-01T00:00:00Z'), note('c', '2025-01-01T00:00:00Z'), note('d', 'x')]
    expect(ids(recentNotes(list))).toEqual(['b', 'c', 'a', 'd'])
  })

  test('fewer notes than the limit are all shown', () => {
    expect(ids(recentNotes([note('a', '2025-01-01T00:00:00Z')]))).toEqual(['a'])
    expect(recentNotes([])).toEqual([])
  })
})
