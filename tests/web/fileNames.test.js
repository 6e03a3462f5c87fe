import { describe, expect, test } from 'vitest'
import { MAX_FILE_NAME_BYTES, cutToBytes, fitFileName } from '../../frontend/core/fileNames.js'

const bytes = (text) => new TextEncoder().encode(text).length
const EMOJI = '😀' // 4 bytes, a surrogate pair
const FAMILY = '👩‍👩‍👧' // 18 bytes: three emoji joined by two zero-width joiners
const E_ACUTE = 'e\u0301' // "é" as a base letter and a combining mark, 3 bytes

describe('cutToBytes', () => {
  test.each([
    ['ASCII that fits stays', 'abc', 3, 'abc'],
    ['ASCII is cut at the limit', 'abcdef', 4, 'abcd'],
    ['a two-byte letter is not halved', 'aé', 2, 'a'],
    ['a surrogate pair is not halved', `a${EMOJI}`, 4, 'a'],
    ['a combining mark stays with its letter', `ab${E_ACUTE}`, 4, 'ab'],
    ['joined emoji stay together', `x${FAMILY}`, 18, 'x'],
    ['nothing fits', EMOJI, 3, ''],
  ])('%s', (_, text, limit, expected) => {
    expect(cutToBytes(text, limit)).toBe(expected)
  })
})

describe('fitFileName', () => {
  test.each([
    ['a short name stays', 'Plan.md', 'Plan.md'],
    ['exactly 255 bytes stays', `${'a'.repeat(252)}.md`, `${'a'.repeat(252)}.md`],
    ['300 ASCII characters keep the extension', `${'a'.repeat(300)}.md`, `${'a'.repeat(252)}.md`],
    ['100 emoji are cut at a whole emoji', `${EMOJI.repeat(100)}.html`, `${EMOJI.repeat(62)}.html`],
    ['a title ending in a combining mark loses the whole letter', `${'a'.repeat(250)}${E_ACUTE}.md`, `${'a'.repeat(250)}.md`],
    ['the last dot gives the extension', `v1.2 ${'b'.repeat(260)}.tar`, `v1.2 ${'b'.repeat(246)}.tar`],
    ['a name without a dot is cut as a whole', 'c'.repeat(300), 'c'.repeat(255)],
    ['a leading dot is no extension', `.${'d'.repeat(300)}`, `.${'d'.repeat(254)}`],
    ['an extension that leaves no room is cut with the rest', `x.${'e'.repeat(300)}`, `x.${'e'.repeat(253)}`],
  ])('%s', (_, name, expected) => {
    const fitted = fitFileName(name)
    expect(fitted).toBe(expected)
    expect(bytes(fitted)).toBeLessThanOrEqual(MAX_FILE_NAME_BYTES)
  })

  test('what is not text becomes text first', () => {
    expect(fitFileName(undefined)).toBe('')
    expect(fitFileName(42)).toBe('42')
  })
})
