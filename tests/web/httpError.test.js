import { describe, expect, test } from 'vitest'
import { HttpError, errorText, timeoutError } from '../../frontend/core/httpError.js'
import { classifyFailure } from '../../frontend/core/notes/offlineQueue.js'

describe('classifyFailure', () => {
  test.each([
    ['network error', new TypeError('Failed to fetch'), 'unreachable'],
    ['time-out', timeoutError(), 'unreachable'],
    ['502', new HttpError(502), 'unreachable'],
    ['2xx body that is not JSON', new SyntaxError('Unexpected token'), 'unreachable'],
    ['409', new HttpError(409), 'conflict'],
    ['409 carried by a response', Object.assign(new Error('x'), { response: { status: 409 } }), 'conflict'],
    ['401', new HttpError(401), 'transient'],
    ['408', new HttpError(408), 'transient'],
    ['429', new HttpError(429), 'transient'],
    ['404', new HttpError(404), 'refused'],
    ['422', new HttpError(422), 'refused'],
  ])('%s is %s', (_name, error, kind) => {
    expect(classifyFailure(error)).toBe(kind)
  })
})

describe('errorText', () => {
  test.each([
    ['the service text first', new HttpError(400, { error: 'Email taken' }), 'Email taken'],
    ['then the message', new HttpError(500), 'HTTP 500'],
    ['a host rejection text', 'Command not allowed', 'Command not allowed'],
    ['then the fallback', {}, 'Something went wrong'],
  ])('%s', (_name, error, expected) => {
    expect(errorText(error, 'Something went wrong')).toBe(expected)
  })
})

describe('errorText without the service text (backup, host and assistant lines)', () => {
  test.each([
    ['an HTTP error', new HttpError(500, { error: 'boom' }), 'HTTP 500'],
    ['a host rejection text', 'denied', 'denied'],
    ['an object without message', { code: 1 }, 'fallback'],
    ['nothing', undefined, 'fallback'],
    ['an empty text', '', 'fallback'],
  ])('%s reads %j', (_name, error, expected) => {
    expect(errorText(error, 'fallback', { serviceText: false })).toBe(expected)
  })
})

describe("errorText without the failure's own text (API key lines)", () => {
  test.each([
    ['the service text', new HttpError(400, { error: 'Name taken' }), 'Name taken'],
    ['an HTTP error without one', new HttpError(500), 'fallback'],
    ['a time-out', timeoutError(), 'fallback'],
    ['an empty service text', new HttpError(400, { error: '' }), 'fallback'],
  ])('%s reads %j', (_name, error, expected) => {
    expect(errorText(error, 'fallback', { ownText: false })).toBe(expected)
  })
})
