import { describe, expect, test } from 'vitest'
import { failureStatus } from '../../frontend/core/httpError.js'
import { classifyFailure } from '../../frontend/core/notes/offlineQueue.js'
import { listReply, recordReply } from '../../frontend/core/replyShapes.js'

const UNEXPECTED = 'Unexpected answer from the server'

describe('listReply', () => {
  test.each([
    ['an empty list', []],
    ['a list of records', [{ id: 'a' }, { id: 'b' }]],
  ])('%s is the answer', (_, reply) => {
    expect(listReply(reply)).toBe(reply)
  })

  test.each([
    ['an empty body (an empty object)', {}],
    ['an object', { notes: [] }],
    ['null', null],
    ['a text', 'ok'],
  ])('%s fails the read', (_, reply) => {
    expect(() => listReply(reply)).toThrow(UNEXPECTED)
  })
})

describe('recordReply', () => {
  test.each([
    ['the record asked for', { id: 'n1', title: 'A' }, 'n1'],
    ['a record when no id was asked for', { id: 'n9' }, undefined],
  ])('%s is the answer', (_, reply, asked) => {
    expect(recordReply(reply, asked)).toBe(reply)
  })

  test.each([
    ['an empty body (an empty object)', {}, 'n1'],
    ['another note', { id: 'n2', title: 'B' }, 'n1'],
    ['an id of another type', { id: 1 }, '1'],
    ['an empty id', { id: '' }, undefined],
    ['a list', [{ id: 'n1' }], 'n1'],
    ['null', null, undefined],
  ])('%s fails the read', (_, reply, asked) => {
    expect(() => recordReply(reply, asked)).toThrow(UNEXPECTED)
  })
})

test('a reply of the wrong shape counts as no answer from the service', () => {
  let failure
  try {
    listReply({})
  } catch (error) {
    failure = error
  }
  expect(failureStatus(failure)).toBeUndefined()
  expect(classifyFailure(failure)).toBe('unreachable')
})
