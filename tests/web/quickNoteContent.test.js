import { describe, expect, test } from 'vitest'
import { contentFromText, formatTitle } from '../../frontend/core/quickNoteContent.js'

describe('formatTitle', () => {
  test.each([
    [new Date(2025, 2, 5, 9, 7), 'Quick Note 05/03/2025 09:07'],
    [new Date(2024, 11, 31, 23, 59), 'Quick Note 31/12/2024 23:59'],
    [new Date(2026, 0, 1, 0, 0), 'Quick Note 01/01/2026 00:00'],
  ])('%s', (date, title) => {
    expect(formatTitle(date)).toBe(title)
  })
})

describe('contentFromText', () => {
  test.each([
    ['one line', '<p>one line</p>'],
    ['first\n\nthird', '<p>first</p><p></p><p>third</p>'],
    [`a < b & "c" 'd' >`, '<p>a &lt; b &amp; &quot;c&quot; &#39;d&#39; &gt;</p>'],
    ['&lt;', '<p>&amp;lt;</p>'],
    ['\nlead', '<p></p><p>lead</p>'],
  ])('%j', (text, html) => {
    expect(contentFromText(text)).toBe(html)
  })
})
