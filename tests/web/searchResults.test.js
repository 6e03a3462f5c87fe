import { describe, expect, test } from 'vitest'
import { buildSearchResults, plainText, snippetOf } from '../../frontend/pages/search/searchResults.js'

const note = (fields) => ({ type: 'note', title: '', content: '', parent_id: null, ...fields })

describe('snippet', () => {
  const filler = (length) => 'x'.repeat(length)
  test.each([
    ['a match 10 characters in', `${filler(10)}match${filler(200)}`, 'match', `${filler(10)}match${filler(60)}...`],
    ['a match at 200 of 500', `${filler(200)}match${filler(295)}`, 'match', `...${filler(40)}match${filler(60)}...`],
    ['a match at the very end', `${filler(100)}match`, 'match', `...${filler(40)}match`],
    ['no match in a long body', filler(150), 'title', `${filler(100)}...`],
    ['no match in a body of 100', filler(100), 'title', filler(100)],
    ['an empty body', '', 'title', ''],
    ['a match in another case', 'The Plan here', 'plan', 'The Plan here'],
  ])('%s', (_name, text, query, expected) => {
    expect(snippetOf(text, query)).toBe(expected)
  })
})

describe('plain text', () => {
  test.each([
    ['tags dropped', '<p>one <b>two</b></p>', 'one two'],
    ['a non-breaking space', 'a&nbsp;b', 'a b'],
    ['a character reference', 'Tom &amp; Jerry', 'Tom   Jerry'],
    ['an unclosed tag stays', 'before <img src=x onerror=alert(1)', 'before <img src=x onerror=alert(1)'],
    ['missing content', undefined, ''],
  ])('%s', (_name, content, expected) => {
    expect(plainText(content)).toBe(expected)
  })
})

describe('results', () => {
  test('a title-only match with a long body shows the body start', () => {
    const body = `<p>${'word '.repeat(40)}</p>`
    const [row] = buildSearchResults([note({ id: 'n1', title: 'Plan', content: body })], 'plan', [])
    expect(row).toEqual({ id: 'n1', title: 'Plan', snippet: `${'word '.repeat(20)}...`, folderName: '', titleMatch: true })
  })

  test('30 matches, 5 by title: 20 rows, the title matches first in reply order', () => {
    const reply = Array.from({ length: 30 }, (_, index) =>
      note({ id: `n${index}`, title: index % 6 === 5 ? `Alpha ${index}` : `Note ${index}`, content: 'about alpha' }),
    )
    const rows = buildSearchResults(reply, 'alpha', [])
    expect(rows).toHaveLength(20)
    expect(rows.slice(0, 6).map((row) => row.id)).toEqual(['n5', 'n11', 'n17', 'n23', 'n29', 'n0'])
    expect(rows.slice(5).map((row) => row.id)).toEqual(
      ['n0', 'n1', 'n2', 'n3', 'n4', 'n6', 'n7', 'n8', 'n9', 'n10', 'n12', 'n13', 'n14', 'n15', 'n16'],
    )
  })

  test('with more than 20 title matches the rows are the first 20 of them, body matches none', () => {
    const reply = Array.from({ length: 30 }, (_, index) =>
      note({ id: `n${index}`, title: index < 3 ? `Note ${index}` : `Alpha ${index}`, content: 'about alpha' }),
    )
    const rows = buildSearchResults(reply, 'alpha', [])
    expect(rows.map((row) => row.id)).toEqual(Array.from({ length: 20 }, (_, index) => `n${index + 3}`))
    expect(rows.every((row) => row.titleMatch && row.snippet === 'about alpha')).toBe(true)
  })

  test('notebooks are no results; notebook names come from the store', () => {
    const store = [
      { id: 'f1', type: 'folder', title: 'Work' },
      { id: 'f2', type: 'folder', title: '' },
      { id: 'n9', type: 'note', title: 'Not a notebook' },
    ]
    const reply = [
      { id: 'f1', type: 'folder', title: 'Work plan' },
      note({ id: 'a', title: 'plan', parent_id: 'f1' }),
      note({ id: 'b', title: 'plan', parent_id: 'f2' }),
      note({ id: 'c', title: 'plan', parent_id: 'gone' }),
      note({ id: 'd', title: 'plan', parent_id: 'n9' }),
      note({ id: 'e', title: '', content: 'plan' }),
    ]
    expect(buildSearchResults(reply, 'plan', store).map((row) => [row.id, row.title, row.folderName])).toEqual([
      ['a', 'plan', 'Work'],
      ['b', 'plan', 'Untitled'],
      ['c', 'plan', ''],
      ['d', 'plan', ''],
      ['e', 'Untitled', ''],
    ])
  })

  test('a reply that is not a list gives no rows', () => {
    expect(buildSearchResults({ error: 'x' }, 'plan', [])).toEqual([])
  })
})
