import { afterEach, expect, test, vi } from 'vitest'
import { COPIED_MS, createBriefFeedback, createCopyFeedback } from '../../frontend/pages/copyFeedback.js'
import { createFakeClock } from './support/fakeClock.js'

test.each([
  ['shows for its time, then goes', async (feedback, clock) => (feedback.show('Saved'), clock.advance(999)), 'Saved', ''],
  ['a second show starts the wait again', async (feedback, clock) => (feedback.show('first'), await clock.advance(600), feedback.show('second'), clock.advance(600)), 'second', ''],
  ['disposed, it stays as it was shown', async (feedback) => (feedback.show('Saved'), feedback.dispose()), 'Saved', 'Saved'],
])('brief feedback %s', async (_name, act, during, after) => {
  const clock = createFakeClock()
  const feedback = createBriefFeedback(1000, { idle: '', clock })
  await act(feedback, clock)
  expect(feedback.value.value).toBe(during)
  await clock.advance(1000)
  expect(feedback.value.value).toBe(after)
  expect(clock.pending()).toBe(0)
})

afterEach(() => {
  vi.useRealTimers()
})

test.each([
  ['a written copy shows for 2000 ms', () => Promise.resolve(), true, true],
  ['a refused copy shows nothing', () => Promise.reject(new Error('refused')), false, false],
])('%s', async (_name, writeText, written, shown) => {
  vi.useFakeTimers()
  const { copied, copy } = createCopyFeedback(() => ({ writeText }))
  expect(await copy('the key')).toBe(written)
  vi.advanceTimersByTime(COPIED_MS - 1)
  expect(copied.value).toBe(shown)
  vi.advanceTimersByTime(1)
  expect(copied.value).toBe(false)
})
