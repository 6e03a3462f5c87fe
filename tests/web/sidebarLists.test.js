import { describe, expect, test } from 'vitest'
import { notesOfNotebook, sidebarLists } from '../../frontend/pages/layout/sidebarLists.js'
import { syncTitle } from '../../frontend/pages/layout/syncTitle.js'
import { avatarLetter, shownName } from '../../frontend/pages/layout/userCorner.js'
import { deleteNotebookQuestion } from '../../frontend/pages/layout/notebookTexts.js'

const folder = (id, title, extra = {}) => ({ id, title, type: 'folder', ...extra })
const note = (id, extra = {}) => ({ id, title: id, type: 'note', updated_at: '2026-01-01T00:00:00Z', ...extra })
const ids = (list) => list.map((entry) => entry.id)
const compare = new Intl.Collator('en').compare

describe('notebooks', () => {
  test.each([
    {
      name: 'the default notebook first whatever its title',
      notes: [folder('b', 'Beta'), folder('z', 'Zzz', { is_default: true }), folder('a', 'alpha')],
      expected: ['z', 'a', 'b'],
    },
    {
      name: 'a missing title sorts as the empty text',
      notes: [folder('b', 'Beta'), folder('none', undefined), folder('null', null)],
      expected: ['none', 'null', 'b'],
    },
    {
      name: "the locale's order, not code points",
      notes: [folder('e2', 'Zebra'), folder('e1', 'éclair'), folder('e0', 'apple')],
      expected: ['e0', 'e1', 'e2'],
    },
    {
      name: 'notes and unknown types are no notebooks',
      notes: [note('n'), { id: 'x', type: 'canvas' }, folder('f', 'F')],
      expected: ['f'],
    },
  ])('$name', ({ notes, expected }) => {
    expect(ids(sidebarLists(notes, { compare }).notebooks)).toEqual(expected)
  })
})

describe('pinned, root and notebook notes', () => {
  const notes = [
    folder('work', 'Work'),
    note('root-pinned', { is_pinned: true }),
    note('root'),
    note('in-work-pinned', { parent_id: 'work', is_pinned: true }),
    note('in-work', { parent_id: 'work' }),
    note('orphan', { parent_id: 'gone' }),
  ]
  const lists = sidebarLists(notes, { compare })

  test.each([
    { name: 'pinned keeps the store order and holds notes at any place', list: lists.pinned, expected: ['root-pinned', 'in-work-pinned'] },
    { name: 'root notes leave the pinned ones out', list: lists.rootNotes, expected: ['root'] },
    { name: "a notebook's notes keep its pinned ones", list: notesOfNotebook(lists, 'work'), expected: ['in-work-pinned', 'in-work'] },
    { name: 'a notebook without notes has an empty list', list: notesOfNotebook(lists, 'none'), expected: [] },
  ])('$name', ({ list, expected }) => {
    expect(ids(list)).toEqual(expected)
  })

  test('a pinned root note is in Recent too', () => {
    expect(ids(lists.recent)).toContain('root-pinned')
  })
})

describe('recent', () => {
  test.each([
    {
      name: 'the five newest, newest first',
      notes: ['01', '05', '03', '07', '02', '06', '04'].map((day) => note(day, { updated_at: `2026-03-${day}T10:00:00Z` })),
      expected: ['07', '06', '05', '04', '03'],
    },
    {
      name: 'times written in different forms are compared as times',
      notes: [
        note('utc', { updated_at: '2026-03-01T10:00:00Z' }),
        note('offset', { updated_at: '2026-03-01T12:30:00+03:00' }),
        note('fraction', { updated_at: '2026-03-01T09:59:59.999000Z' }),
      ],
      expected: ['utc', 'fraction', 'offset'],
    },
    {
      name: 'equal times keep the store order; an unreadable time is the oldest',
      notes: [note('bad', { updated_at: 'yesterday' }), note('first'), note('second'), note('missing', { updated_at: undefined })],
      expected: ['first', 'second', 'bad', 'missing'],
    },
    {
      name: 'notebooks are never recent',
      notes: [folder('f', 'F', { updated_at: '2030-01-01T00:00:00Z' }), note('n')],
      expected: ['n'],
    },
  ])('$name', ({ notes, expected }) => {
    expect(ids(sidebarLists(notes, { compare }).recent)).toEqual(expected)
  })
})

test('an empty list gives empty lists', () => {
  const lists = sidebarLists([], { compare })
  expect([lists.notebooks, lists.pinned, lists.recent, lists.rootNotes]).toEqual([[], [], [], []])
})

describe('user corner', () => {
  test.each([
    { name: 'display name', user: { display_name: 'ada', email: 'x@y.z' }, letter: 'A', shown: 'ada' },
    { name: 'e-mail without a display name', user: { display_name: null, email: 'bob@y.z' }, letter: 'B', shown: 'bob@y.z' },
    { name: 'an empty display name', user: { display_name: '', email: 'cy@y.z' }, letter: 'C', shown: 'cy@y.z' },
    { name: 'neither', user: { display_name: '', email: '' }, letter: 'U', shown: 'User' },
    { name: 'no user', user: null, letter: 'U', shown: 'User' },
    { name: 'a character beyond the basic plane', user: { display_name: '𝒜da' }, letter: '𝒜', shown: '𝒜da' },
    { name: 'a letter with its own capital', user: { display_name: 'ñandu' }, letter: 'Ñ', shown: 'ñandu' },
  ])('$name', ({ user, letter, shown }) => {
    expect(avatarLetter(user)).toBe(letter)
    expect(shownName(user)).toBe(shown)
  })
})

describe('sync button title', () => {
  const last = 1_700_000_000_000
  test.each([
    { name: 'while syncing', state: { syncing: true, lastSyncTime: last, now: last + 5000 }, title: 'Syncing...' },
    { name: 'never synced', state: { syncing: false, lastSyncTime: null, now: last }, title: 'Sync now' },
    { name: 'just now', state: { syncing: false, lastSyncTime: last, now: last }, title: 'Last synced 0s ago' },
    { name: 'seconds round to the nearest', state: { syncing: false, lastSyncTime: last, now: last + 4600 }, title: 'Last synced 5s ago' },
    { name: '59.4 s stays seconds', state: { syncing: false, lastSyncTime: last, now: last + 59400 }, title: 'Last synced 59s ago' },
    { name: '59.6 s rounds to a minute first', state: { syncing: false, lastSyncTime: last, now: last + 59600 }, title: 'Last synced 1m ago' },
    { name: '89 s is one minute', state: { syncing: false, lastSyncTime: last, now: last + 89000 }, title: 'Last synced 1m ago' },
    { name: '90 s is two minutes', state: { syncing: false, lastSyncTime: last, now: last + 90000 }, title: 'Last synced 2m ago' },
    { name: 'a clock set back reads as now', state: { syncing: false, lastSyncTime: last, now: last - 3000 }, title: 'Last synced 0s ago' },
  ])('$name', ({ state, title }) => {
    expect(syncTitle(state)).toBe(title)
  })
})

describe('delete notebook question', () => {
  test.each([
    { name: 'with notes', notebook: { title: 'Work' }, count: 3, question: 'Delete "Work" and its 3 note(s)?' },
    { name: 'empty', notebook: { title: 'Work' }, count: 0, question: 'Delete "Work"?' },
    { name: 'without a title', notebook: { title: '' }, count: 1, question: 'Delete "notebook" and its 1 note(s)?' },
  ])('$name', ({ notebook, count, question }) => {
    expect(deleteNotebookQuestion(notebook, count)).toBe(question)
  })
})
