import { describe, expect, test } from 'vitest'
import { updatedTime } from '../../frontend/core/noteTimes.js'

const MOMENT = Date.UTC(2026, 2, 1, 10, 0, 0)

describe('when a note last changed', () => {
  test.each([
    { name: 'the service form', updatedAt: '2026-03-01T10:00:00Z', expected: MOMENT },
    { name: 'an offset', updatedAt: '2026-03-01T12:00:00+02:00', expected: MOMENT },
    { name: 'microseconds', updatedAt: '2026-03-01T10:00:00.000000Z', expected: MOMENT },
    { name: 'missing', updatedAt: undefined, expected: -Infinity },
    { name: 'empty', updatedAt: '', expected: -Infinity },
    { name: 'unreadable', updatedAt: 'yesterday', expected: -Infinity },
  ])('$name', ({ updatedAt, expected }) => {
    expect(updatedTime({ updated_at: updatedAt })).toBe(expected)
  })

  test('a record whose time is written over in place is read again', () => {
    const note = { updated_at: '2026-03-01T10:00:00Z' }
    expect(updatedTime(note)).toBe(MOMENT)
    note.updated_at = '2026-03-01T10:01:00Z'
    expect(updatedTime(note)).toBe(MOMENT + 60000)
  })
})
