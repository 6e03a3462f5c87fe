// A menu's keys among three items, where Up and Down from the middle land on different items
// (with two, going round makes both land on the other one).
import { expect, test } from 'vitest'
import { menuItemAfter } from '../../frontend/pages/focus/menuKeys.js'

const ITEMS = ['first', 'second', 'third']

test.each([
  ['first', 'ArrowDown', 'second'],
  ['second', 'ArrowDown', 'third'],
  ['third', 'ArrowDown', 'first'],
  ['first', 'ArrowUp', 'third'],
  ['second', 'ArrowUp', 'first'],
  ['third', 'ArrowUp', 'second'],
  ['second', 'Home', 'first'],
  ['second', 'End', 'third'],
])('from the %s item, %s goes to the %s', (from, key, to) => {
  expect(ITEMS[menuItemAfter(key, ITEMS.indexOf(from), ITEMS.length)]).toBe(to)
})

test.each(['Enter', 'a', 'Tab'])('%s moves nothing', (key) => {
  expect(menuItemAfter(key, 1, ITEMS.length)).toBeNull()
})
