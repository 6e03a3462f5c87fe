import { describe, expect, test } from 'vitest'
import { CLOCK_MARGIN_MS, findCreatedNote } from '../../frontend/core/notes/createdNoteLookup.js'

const queuedAt = '2026-12-01T10:00:00.000Z'
const at = (offsetMs) => new Date(Date.parse(queuedAt) + offsetMs).toISOString()
const body = { title: 'Plan', content: '<p>one</p>', parent_id: 'nb', type: 'note', icon: null }
const listed = (fields = {}) => ({ id: 'n1', ...body, created_at: at(1000), ...fields })

describe('the note a cut-short creation made', () => {
  test.each([
    ['an identical note made after the creation was queued', [listed()], 'n1'],
    ['one made within the clock margin before it', [listed({ created_at: at(-CLOCK_MARGIN_MS) })], 'n1'],
    ['one made before the margin', [listed({ created_at: at(-CLOCK_MARGIN_MS - 1) })], null],
    ['another title', [listed({ title: 'Plans' })], null],
    ['other content', [listed({ content: '<p>one two</p>' })], null],
    ['another parent', [listed({ parent_id: 'other' })], null],
    ['the top level instead of the notebook', [listed({ parent_id: null })], null],
    ['a notebook of the same title', [listed({ type: 'folder' })], null],
    ['another icon', [listed({ icon: 'star' })], null],
    ['a list record without its content', [{ ...listed(), content: undefined }], null],
    ['a record without a creation time', [listed({ created_at: undefined })], null],
    ['the first of two identical notes', [listed(), listed({ id: 'n2' })], 'n1'],
  ])('%s', (_name, list, expected) => {
    expect(findCreatedNote(list, body, queuedAt, new Set())?.id ?? null).toBe(expected)
  })

  test('a note already taken by another queued creation is not taken again', () => {
    const list = [listed(), listed({ id: 'n2' })]
    expect(findCreatedNote(list, body, queuedAt, new Set(['n1']))?.id).toBe('n2')
    expect(findCreatedNote(list, body, queuedAt, new Set(['n1', 'n2']))).toBeNull()
  })

  test.each([
    ['an empty title and an absent one', { title: undefined }, { title: '' }],
    ['no parent and an empty parent', { parent_id: null }, { parent_id: '' }],
    ['no icon and an empty icon', { icon: undefined }, { icon: '' }],
  ])('%s are the same', (_name, sent, held) => {
    expect(findCreatedNote([listed(held)], { ...body, ...sent }, queuedAt, new Set())?.id).toBe('n1')
  })

  test('a note known here before the creation was queued is left out', () => {
    const list = [listed(), listed({ id: 'n2' })]
    const asked = []
    const knownBefore = (id, sinceMs) => {
      asked.push([id, sinceMs])
      return id === 'n1'
    }
    expect(findCreatedNote(list, body, queuedAt, new Set(), knownBefore)?.id).toBe('n2')
    expect(asked).toEqual([
      ['n1', Date.parse(queuedAt)],
      ['n2', Date.parse(queuedAt)],
    ])
    expect(findCreatedNote([listed()], body, queuedAt, new Set(), () => true)).toBeNull()
  })

  test('a creation without a queue time matches nothing', () => {
    expect(findCreatedNote([listed()], body, undefined, new Set())).toBeNull()
  })
})
