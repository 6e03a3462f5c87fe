// What full page storage gives up, and in which order: the decisions alone, on plain lists.
import { describe, expect, test } from 'vitest'
import { evictionOrder, overBudget, roomPlan, touchedOrder } from '../../frontend/core/notes/storageRoom.js'

const copies = (...sizes) => sizes.map((chars, i) => ({ id: `c${i}`, chars }))

describe('the order copies go in', () => {
  test.each([
    ['as last used, least recent first', ['a', 'b', 'c'], ['c', 'a', 'b'], ['c', 'a', 'b']],
    ['copies the order does not name first, as stored', ['x', 'a', 'y', 'b'], ['b', 'a'], ['x', 'y', 'b', 'a']],
    ['ids of copies no longer there left out', ['a'], ['gone', 'a', 'also-gone'], ['a']],
    ['no order stored yet: as stored', ['a', 'b'], [], ['a', 'b']],
  ])('%s', (_name, present, order, expected) => {
    expect(evictionOrder(present, order)).toEqual(expected)
  })

  test.each([
    ['a used copy moves to the end', ['a', 'b', 'c'], ['a'], ['b', 'c', 'a']],
    ['copies used in turn keep that turn', ['a', 'b', 'c'], ['c', 'a'], ['b', 'c', 'a']],
    ['a copy new to the order joins at the end', ['a'], ['n'], ['a', 'n']],
  ])('%s', (_name, order, touched, expected) => {
    expect(touchedOrder(order, touched)).toEqual(expected)
  })
})

describe('room for a refused write', () => {
  const MARGIN = 100
  test.each([
    ['copies until the margin is free too', { copies: copies(60, 60, 60, 60), tagsChars: 10, listChars: 1000 }, 50, { copies: ['c0', 'c1', 'c2'], tags: false, list: false, freed: 180 }],
    ['every copy, when they reach what is needed but not the margin', { copies: copies(30, 30), tagsChars: 10, listChars: 1000 }, 50, { copies: ['c0', 'c1'], tags: false, list: false, freed: 60 }],
    ['then the tags', { copies: copies(20), tagsChars: 40, listChars: 1000 }, 50, { copies: ['c0'], tags: true, list: false, freed: 60 }],
    ['then the list', { copies: copies(20), tagsChars: 10, listChars: 1000 }, 50, { copies: ['c0'], tags: true, list: true, freed: 1030 }],
    ['no tags to give up', { copies: [], tagsChars: 0, listChars: 80 }, 50, { copies: [], tags: false, list: true, freed: 80 }],
    ['nothing, when all of it would not be enough', { copies: copies(10), tagsChars: 10, listChars: 10 }, 50, { copies: [], tags: false, list: false, freed: 0 }],
    ['nothing to give up', { copies: [], tagsChars: 0, listChars: 0 }, 1, { copies: [], tags: false, list: false, freed: 0 }],
  ])('%s', (_name, held, chars, expected) => {
    expect(roomPlan(held, chars, MARGIN)).toEqual(expected)
  })
})

describe('the budget of the copies', () => {
  test.each([
    ['within it: none goes', copies(40, 40, 20), 100, []],
    ['over it: the least recently used go until the rest fit', copies(40, 40, 40), 100, ['c0']],
    ['a copy larger than the budget goes too', copies(10, 150), 100, ['c0', 'c1']],
    ['no copies', [], 100, []],
  ])('%s', (_name, held, budget, expected) => {
    expect(overBudget(held, budget)).toEqual(expected)
  })
})
