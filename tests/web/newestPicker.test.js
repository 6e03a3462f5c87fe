import { describe, expect, test } from 'vitest'
import { newestPicker } from '../../frontend/core/newestPicker.js'

const picked = (limit, offers) => {
  const picker = newestPicker(limit)
  for (const [item, time] of offers) picker.offer(item, time)
  return picker.items
}
const oldestFirst = Array.from({ length: 20 }, (_, i) => [`n${i}`, i])

describe('the newest items', () => {
  test.each([
    { name: 'offered oldest first, every one getting in', limit: 3, offers: oldestFirst, expected: ['n19', 'n18', 'n17'] },
    { name: 'offered newest first', limit: 3, offers: [...oldestFirst].reverse(), expected: ['n19', 'n18', 'n17'] },
    {
      name: 'offered out of order',
      limit: 3,
      offers: [['b', 5], ['a', 9], ['d', 1], ['c', 7], ['e', 8]],
      expected: ['a', 'e', 'c'],
    },
    {
      name: 'equal times keep the order offered, also at the cut',
      limit: 3,
      offers: [['first', 4], ['second', 4], ['newest', 6], ['third', 4]],
      expected: ['newest', 'first', 'second'],
    },
    {
      name: 'items without a time come last and only while there is room',
      limit: 3,
      offers: [['none', -Infinity], ['a', 1], ['b', 2], ['later none', -Infinity]],
      expected: ['b', 'a', 'none'],
    },
    { name: 'fewer items than the limit', limit: 5, offers: [['a', 1], ['b', 2]], expected: ['b', 'a'] },
    { name: 'nothing offered', limit: 5, offers: [], expected: [] },
  ])('$name', ({ limit, offers, expected }) => {
    expect(picked(limit, offers)).toEqual(expected)
  })
})
