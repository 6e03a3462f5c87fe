import { describe, expect, test } from 'vitest'
import { attachmentAddress, attachmentIdOf } from '../../frontend/core/endpoints.js'

describe('attachment addresses', () => {
  const id = '0f8fad5b-d9cb-469f-a165-70867728950e'
  test.each([
    [`https://notes.example/api/public/attachments/${id}`, id],
    [`https://notes.example/api/attachments/${id}?v=2`, id],
    [`https://notes.example/api/attachments/${id}#top`, id],
    [`https://notes.example/api/attachments/${id}/more`, null],
    [`https://notes.example/api/attachments/${id.slice(1)}`, null],
    ['https://elsewhere.example/cat.png', null],
  ])('%s', (src, expected) => {
    expect(attachmentIdOf(src)).toBe(expected)
  })

  test('an inserted image shows the public address, whose id reads back', () => {
    const src = attachmentAddress('http://127.0.0.1:8787', id)
    expect(src).toBe(`http://127.0.0.1:8787/api/public/attachments/${id}`)
    expect(attachmentIdOf(src)).toBe(id)
  })
})
