import { describe, expect, test } from 'vitest'
import { enqueue, enqueueLocalChange, rebaseEntry, replayFailureOutcome, sanitizeQueue, settleEntry } from '../../frontend/core/notes/offlineQueue.js'
import { fieldsNotDeliveredLater, isOlderRevision } from '../../frontend/core/notes/noteRecords.js'

const create = (noteId) => ({ action: 'create', noteId })
const update = (noteId) => ({ action: 'update', noteId })
const updateFrom = (noteId, version) => ({ action: 'update', noteId, version })

describe('queue rules', () => {
  test.each([
    ['a new note is appended', [update('a')], (q) => enqueue(q, create('t')), [update('a'), create('t')]],
    ['a re-queued note moves to the end', [update('a'), update('b')], (q) => enqueue(q, update('a')), [update('b'), update('a')]],
    ['a change of a local note keeps its create', [create('t'), update('b')], (q) => enqueueLocalChange(q, 't', { localOnly: true }), [create('t'), update('b')]],
    ['a change of a service note queues an update', [create('t')], (q) => enqueueLocalChange(q, 'n', { localOnly: false }), [create('t'), update('n')]],
    ['two changes of one note leave one entry at the end', [update('n'), create('t')], (q) => enqueueLocalChange(q, 'n', { localOnly: false }), [create('t'), update('n')]],
    ['a local note without a create entry gets one', [], (q) => enqueueLocalChange(q, 't', { localOnly: true }), [create('t')]],
    ['a settled entry leaves, the others keep their order', [create('t'), update('a'), update('b')], (q) => settleEntry(q, 'a'), [create('t'), update('b')]],
    ['a creation changed meanwhile becomes an update of the new id in its place', [create('t'), update('a')], (q) => settleEntry(q, 't', update('n')), [update('n'), update('a')]],
    ['settling a note that is not queued changes nothing', [update('a')], (q) => settleEntry(q, 'x'), [update('a')]],
    ['an update keeps the version its edit started from', [], (q) => enqueueLocalChange(q, 'n', { localOnly: false, version: 3 }), [updateFrom('n', 3)]],
    ['a later edit keeps the first edit\'s version', [updateFrom('n', 3)], (q) => enqueueLocalChange(q, 'n', { localOnly: false, version: 5 }), [updateFrom('n', 3)]],
    ['a later edit of an update queued without a version stays without', [update('n')], (q) => enqueueLocalChange(q, 'n', { localOnly: false, version: 5 }), [update('n')]],
    ['a creation keeps no version', [], (q) => enqueueLocalChange(q, 't', { localOnly: true, version: 1 }), [create('t')]],
    ['a rebased update starts from the version given', [create('t'), updateFrom('n', 3)], (q) => rebaseEntry(q, 'n', 7), [create('t'), updateFrom('n', 7)]],
    ['a creation changed meanwhile becomes an update from the created version', [create('t')], (q) => settleEntry(q, 't', updateFrom('n', 1)), [updateFrom('n', 1)]],
  ])('%s', (_name, queue, change, expected) => {
    expect(change(queue)).toEqual(expected)
  })
})

describe('what a failed replayed entry means', () => {
  test.each([
    ['create', undefined, 'stop', 'no reply (network error)'],
    ['update', 0, 'stop', 'timed out'],
    ['create', 500, 'stop', 'server error'],
    ['update', 503, 'stop', 'service unavailable'],
    ['update', 401, 'stop', 'session refused'],
    ['create', 408, 'stop', 'request timeout'],
    ['update', 429, 'stop', 'too many requests'],
    ['create', 409, 'refuse', 'a creation the store treats as refused'],
    ['update', 409, 'resolve', 'a stale update: both texts kept, the queued one sent again'],
    ['update', 404, 'refuse', 'an update of a note gone from the service'],
    ['create', 422, 'refuse', 'a creation the service cannot accept'],
    ['update', 403, 'refuse', 'a forbidden update'],
    ['update', 200, 'stop', 'a 2xx that failed to parse'],
  ])('%s answered %s: %s (%s)', (action, status, expected) => {
    expect(replayFailureOutcome(action, status)).toBe(expected)
  })
})

describe('a failed save after a later one succeeded', () => {
  const delivered = new Map([
    ['content', 3],
    ['title', 1],
  ])
  test.each([
    ['a field a later save delivered is dropped', { content: 'A' }, 2, {}],
    ['a field only this save carried goes on', { is_pinned: true }, 2, { is_pinned: true }],
    ['of two fields only the undelivered one goes on', { content: 'A', title: 'T' }, 2, { title: 'T' }],
    ['the latest save keeps everything', { content: 'C' }, 3, { content: 'C' }],
    ['a field delivered only by an earlier save goes on', { title: 'T' }, 2, { title: 'T' }],
  ])('%s', (_name, fields, sequence, expected) => {
    expect(fieldsNotDeliveredLater(fields, sequence, delivered)).toEqual(expected)
  })
})

test.each([
  ['an older revision', { version: 2 }, { version: 3 }, true],
  ['the same revision', { version: 3 }, { version: 3 }, false],
  ['a newer revision', { version: 4 }, { version: 3 }, false],
  ['nothing held', { version: 1 }, null, false],
  ['a record without a version', {}, { version: 3 }, false],
])('a fetched record against the held one: %s', (_name, fetched, held, older) => {
  expect(isOlderRevision(fetched, held)).toBe(older)
})

test('whatever storage held becomes a queue of well-formed entries, one per note', () => {
  expect(sanitizeQueue('nonsense')).toEqual([])
  expect(sanitizeQueue([create('a'), { action: 'delete', noteId: 'b' }, update('a'), null, { action: 'update' }, update('c')])).toEqual([
    create('a'),
    update('c'),
  ])
  // A version is kept only where it can be one.
  expect(sanitizeQueue([updateFrom('a', 4), updateFrom('b', '4'), updateFrom('c', 0), { ...create('d'), version: 2 }])).toEqual([
    updateFrom('a', 4),
    update('b'),
    update('c'),
    create('d'),
  ])
})
