// The conflict rule: which text stays in the note, which becomes the copy beside it, on the open
// note's save (the text its edit started from known) and in the offline replay (only the version).
import { describe, expect, test } from 'vitest'
import { conflictCopyTitle, resolveConflict } from '../../frontend/core/notes/conflictRule.js'

const start = { title: 'Plan', content: '<p>start</p>' }
const service = (fields) => ({ id: 'n1', parent_id: 'book', version: 4, updated_at: '2026-03-05T14:07:00', ...start, ...fields })

describe('what a conflict keeps', () => {
  test.each([
    {
      name: 'open note: both changed the body: the page\'s body stays, the service\'s becomes the copy',
      saving: { content: '<p>mine</p>' },
      theirs: { content: '<p>theirs</p>' },
      base: start,
      copy: { title: 'Plan (conflict, Mar 5, 2026, 02:07 PM)', content: '<p>theirs</p>' },
    },
    {
      name: 'open note: the other device renamed it while the page changed the body: no copy, the rename stays',
      saving: { content: '<p>mine</p>' },
      theirs: { title: 'Their title' },
      base: start,
      copy: null,
    },
    {
      name: 'open note: both renamed it: the page\'s title stays, the service\'s title and body become the copy',
      saving: { title: 'Mine' },
      theirs: { title: 'Theirs', content: '<p>theirs</p>' },
      base: start,
      copy: { title: 'Theirs (conflict, Mar 5, 2026, 02:07 PM)', content: '<p>theirs</p>' },
    },
    {
      name: 'open note: the other device wrote the same body: no copy',
      saving: { content: '<p>same</p>' },
      theirs: { content: '<p>same</p>' },
      base: start,
      copy: null,
    },
    {
      name: 'open note: a pin only: no text to lose, no copy',
      saving: { is_pinned: true },
      theirs: { content: '<p>theirs</p>' },
      base: start,
      copy: null,
    },
    {
      name: 'replay: the queued body differs from the service\'s: the queued one stays, the service\'s becomes the copy',
      saving: { ...start, content: '<p>offline</p>' },
      theirs: { content: '<p>theirs</p>' },
      base: null,
      copy: { title: 'Plan (conflict, Mar 5, 2026, 02:07 PM)', content: '<p>theirs</p>' },
    },
    {
      name: 'replay: only the title differs, the base unknown: the service\'s version becomes the copy',
      saving: { ...start, title: 'Offline title' },
      theirs: {},
      base: null,
      copy: { title: 'Plan (conflict, Mar 5, 2026, 02:07 PM)', content: '<p>start</p>' },
    },
    {
      name: 'replay: the service holds the queued text already: no copy',
      saving: { ...start, content: '<p>offline</p>' },
      theirs: { content: '<p>offline</p>' },
      base: null,
      copy: null,
    },
    {
      name: 'replay: an untitled note changed elsewhere: the copy is "Untitled (conflict, …)"',
      saving: { title: '', content: '<p>offline</p>' },
      theirs: { title: '', content: '<p>theirs</p>' },
      base: null,
      copy: { title: 'Untitled (conflict, Mar 5, 2026, 02:07 PM)', content: '<p>theirs</p>' },
    },
  ])('$name', ({ saving, theirs, base, copy }) => {
    const outcome = resolveConflict({ saving, service: service(theirs), base })
    // The note gets the saving device's fields, against the service's version.
    expect(outcome.send).toEqual({ ...saving, version: 4 })
    expect(outcome.copy).toEqual(copy && { ...copy, parent_id: 'book', type: 'note' })
  })
})

test.each([
  ['the time of the service\'s version', '2026-12-18T07:05:00', 'Plan (conflict, Dec 18, 2026, 07:05 AM)'],
  ['now, when the service sent no readable time', 'not a time', 'Plan (conflict, Jan 2, 2027, 11:30 PM)'],
])('the copy\'s title tells %s', (_name, changedAt, expected) => {
  expect(conflictCopyTitle('Plan', changedAt, new Date('2027-01-02T23:30:00'))).toBe(expected)
})
