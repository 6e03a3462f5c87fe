import { describe, expect, test } from 'vitest'
import { previewValue, usageFill, usageText } from '../../frontend/pages/ai/aiFormat.js'

describe('preview values', () => {
  test.each([
    ['null', null, '—'],
    ['absent', undefined, '—'],
    ['a text', 'Meeting', 'Meeting'],
    ['a text of 160 characters', 'x'.repeat(160), 'x'.repeat(160)],
    ['a text of 200 characters', 'x'.repeat(200), `${'x'.repeat(160)}…`],
    ['a list', ['a', 'b'], '["a","b"]'],
    ['an object', { id: 1 }, '{"id":1}'],
    ['a number', 3, '3'],
    ['false', false, 'false'],
    ['a list longer than 160 characters as JSON', Array(100).fill(1), `${JSON.stringify(Array(100).fill(1)).slice(0, 160)}…`],
  ])('%s', (_name, value, shown) => {
    expect(previewValue(value)).toBe(shown)
  })
})

describe('usage line', () => {
  test.each([
    ['no status', null, '', 0],
    ['a plan without the feature', { used: 0, limit: 0 }, 'Agent runs require Pro', 0],
    ['part used', { used: 3, limit: 12 }, '3/12 runs', 25],
    ['over the limit', { used: 15, limit: 10 }, '15/10 runs', 100],
  ])('%s', (_name, status, text, fill) => {
    expect(usageText(status, 'runs', 'Agent runs require Pro')).toBe(text)
    expect(usageFill(status)).toBe(fill)
  })
})
