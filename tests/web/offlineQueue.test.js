import { describe, expect, test } from 'vitest'
import { enqueue, enqueueLocalChange, remainingAfterReplay, sanitizeQueue } from '../../frontend/core/offlineQueue.js'

const create = (noteId) => ({ action: 'create', noteId })
const update = (noteId) => ({ action: 'update', noteId })

describe('queue rules', () => {
  test.each([
    ['a new note is appended', [update('a')], (q) => enqueue(q, create('t')), [update('a'), create('t')]],
    ['a re-queued note moves to the end', [update('a'), update('b')], (q) => enqueue(q, update('a')), [update('b'), update('a')]],
    ['a change of a local note keeps its create', [create('t'), update('b')], (q) => enqueueLocalChange(q, 't', { localOnly: true }), [create('t'), update('b')]],
    ['a change of a service note queues an update', [create('t')], (q) => enqueueLocalChange(q, 'n', { localOnly: false }), [create('t'), update('n')]],
    ['two changes of one note leave one entry at the end', [update('n'), create('t')], (q) => enqueueLocalChange(q, 'n', { localOnly: false }), [create('t'), update('n')]],
    ['a local note without a create entry gets one', [], (q) => enqueueLocalChange(q, 't', { localOnly: true }), [create('t')]],
  ])('%s', (_name, queue, change, expected) => {
    expect(change(queue)).toEqual(expected)
  })
})

describe('after a replay', () => {
  test('handled entries leave; entries queued meanwhile and notes changed meanwhile stay', () => {
    const current = [create('t'), update('a'), update('b'), update('late')]
    const handled = new Set(['t', 'a', 'b'])
    const changed = new Set(['b'])
    expect(remainingAfterReplay(current, handled, changed)).toEqual([update('b'), update('late')])
  })
})

test('whatever storage held becomes a queue of well-formed entries, one per note', () => {
  expect(sanitizeQueue('nonsense')).toEqual([])
  expect(sanitizeQueue([create('a'), { action: 'delete', noteId: 'b' }, update('a'), null, { action: 'update' }, update('c')])).toEqual([
    create('a'),
    update('c'),
  ])
})
