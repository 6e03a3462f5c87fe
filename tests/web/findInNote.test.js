import { Schema } from '@tiptap/pm/model'
import { describe, expect, test } from 'vitest'
import { findMatches, matchAtOrAfter, matchCountText, stepMatch } from '../../frontend/core/textMatches.js'
import { documentMatches } from '../../frontend/editor/findInNote.js'

describe('findMatches', () => {
  test.each([
    { name: 'every occurrence, case folded', text: 'Plan, plan and PLAN', query: 'plan', expected: [[0, 4], [6, 10], [15, 19]] },
    { name: 'none overlapping another', text: 'aaaa', query: 'aa', expected: [[0, 2], [2, 4]] },
    { name: 'an empty query finds nothing', text: 'abc', query: '', expected: [] },
    { name: 'no match', text: 'abc', query: 'x', expected: [] },
    { name: 'a character whose lower case is longer keeps the indexes', text: 'İstanbul istanbul', query: 'istanbul', expected: [[9, 17]] },
    { name: 'blanks are part of the words', text: 'a b  a b', query: 'a b', expected: [[0, 3], [5, 8]] },
  ])('$name', ({ text, query, expected }) => {
    expect(findMatches(text, query).map(({ from, to }) => [from, to])).toEqual(expected)
  })
})

describe('stepping and counting', () => {
  test.each([
    { name: 'next', current: 0, count: 3, step: 1, expected: 1 },
    { name: 'next wraps to the first', current: 2, count: 3, step: 1, expected: 0 },
    { name: 'previous wraps to the last', current: 0, count: 3, step: -1, expected: 2 },
    { name: 'nothing current, next is the first', current: -1, count: 3, step: 1, expected: 0 },
    { name: 'nothing current, previous is the last', current: -1, count: 3, step: -1, expected: 2 },
    { name: 'no matches', current: -1, count: 0, step: 1, expected: -1 },
  ])('$name', ({ current, count, step, expected }) => {
    expect(stepMatch(current, count, step)).toBe(expected)
  })

  test.each([
    { name: 'at or after the place', offset: 5, expected: 1 },
    { name: 'past the last, the first', offset: 50, expected: 0 },
    { name: 'from the start', offset: 0, expected: 0 },
  ])('the first match $name', ({ offset, expected }) => {
    expect(matchAtOrAfter([{ from: 2 }, { from: 5 }, { from: 9 }], offset)).toBe(expected)
  })

  test.each([
    { name: 'the current one of all', query: 'a', current: 2, count: 12, expected: '3 of 12' },
    { name: 'none found', query: 'a', current: -1, count: 0, expected: 'No results' },
    { name: 'an empty field', query: '', current: -1, count: 0, expected: '' },
  ])('the count: $name', ({ query, current, count, expected }) => {
    expect(matchCountText(query, current, count)).toBe(expected)
  })
})

describe('documentMatches', () => {
  const schema = new Schema({
    nodes: {
      doc: { content: 'block+' },
      paragraph: { group: 'block', content: 'inline*' },
      formula: { group: 'inline', inline: true, atom: true },
      text: { group: 'inline' },
    },
  })
  const p = (...children) => schema.node('paragraph', null, children)
  const text = (value) => schema.text(value)
  const formula = () => schema.node('formula')

  test('a match is a document position range that holds the words', () => {
    const doc = schema.node('doc', null, [p(text('one plan')), p(text('Plan two'))])
    const found = documentMatches(doc, 'plan')
    expect(found.map(({ from, to }) => doc.textBetween(from, to))).toEqual(['plan', 'Plan'])
  })

  test('an inline node that is no text keeps later positions exact and splits words', () => {
    const doc = schema.node('doc', null, [p(text('pl'), formula(), text('an plan'))])
    const found = documentMatches(doc, 'plan')
    expect(found).toHaveLength(1)
    expect(doc.textBetween(found[0].from, found[0].to)).toBe('plan')
  })

  test('words never run from one block into the next', () => {
    const doc = schema.node('doc', null, [p(text('pl')), p(text('an'))])
    expect(documentMatches(doc, 'plan')).toEqual([])
  })
})
