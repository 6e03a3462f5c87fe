import { describe, expect, test } from 'vitest'
import { treeKeyAction, typeAheadTarget } from '../../frontend/pages/layout/treeKeys.js'

// Pinned (open) > Plan; Pages (open) > Projects (closed), Ideas (open) > Draft; Loose; System
// (closed).
const item = (label, level, expanded, parent) => ({ label, level, expanded, parent })
const ITEMS = [
  item('Pinned', 1, true, null), // 0
  item('Plan', 2, null, 0), // 1
  item('Pages', 1, true, null), // 2
  item('Projects', 2, false, 2), // 3
  item('Ideas', 2, true, 2), // 4
  item('Draft', 3, null, 4), // 5
  item('Loose', 2, null, 2), // 6
  item('System', 1, false, null), // 7
]

describe('treeKeyAction', () => {
  test.each([
    ['Down moves to the next item', 1, 'ArrowDown', {}, { focus: 2 }],
    ['Down on the last item stays', 7, 'ArrowDown', {}, null],
    ['Up moves to the previous item, across levels', 6, 'ArrowUp', {}, { focus: 5 }],
    ['Up on the first item stays', 0, 'ArrowUp', {}, null],
    ['Home goes to the first item', 5, 'Home', {}, { focus: 0 }],
    ['End goes to the last item', 1, 'End', {}, { focus: 7 }],
    ['Right opens a closed notebook', 3, 'ArrowRight', {}, { expand: 3 }],
    ['Right on an open notebook enters it', 4, 'ArrowRight', {}, { focus: 5 }],
    ['Right on an open group enters it', 2, 'ArrowRight', {}, { focus: 3 }],
    ['Right on a note does nothing', 5, 'ArrowRight', {}, null],
    ['Left closes an open notebook', 4, 'ArrowLeft', {}, { collapse: 4 }],
    ['Left on a note goes to its notebook', 5, 'ArrowLeft', {}, { focus: 4 }],
    ['Left on a closed notebook goes to its group', 3, 'ArrowLeft', {}, { focus: 2 }],
    ['Left on a closed top item does nothing', 7, 'ArrowLeft', {}, null],
    ['Enter activates', 5, 'Enter', {}, { activate: 5 }],
    ['Space activates', 3, ' ', {}, { activate: 3 }],
    ['F2 renames', 3, 'F2', {}, { rename: 3 }],
    ['Delete asks to delete', 3, 'Delete', {}, { remove: 3 }],
    ['the Menu key opens the row menu', 3, 'ContextMenu', {}, { menu: 3 }],
    ['Shift+F10 opens the row menu', 3, 'F10', { shift: true }, { menu: 3 }],
    ['Shift with another key is not the tree key', 3, 'ArrowDown', { shift: true }, null],
    ['Ctrl, Alt or Meta keys are never the tree keys', 3, 'ArrowDown', { otherModifier: true }, null],
    ['other keys are left alone', 3, 'Tab', {}, null],
  ])('%s', (_name, at, key, modifiers, expected) => {
    expect(treeKeyAction(ITEMS, at, key, modifiers)).toEqual(expected)
  })
})

describe('typeAheadTarget', () => {
  test.each([
    ['a letter moves to the next item it starts', 0, 'p', 1],
    ['the same letter again steps on', 2, 'pp', 3],
    ['letters typed together refine from the item in focus', 2, 'pro', 3],
    ['the search goes round to the top', 6, 'p', 0],
    ['case and accents aside', 5, 'LÓ', 6],
    ['no item with that start', 0, 'x', -1],
    ['nothing typed', 0, '', -1],
  ])('%s', (_name, at, typed, expected) => {
    expect(typeAheadTarget(ITEMS, at, typed)).toBe(expected)
  })
})
