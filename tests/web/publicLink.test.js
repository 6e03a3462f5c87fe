import { describe, expect, test } from 'vitest'
import { publicLink } from '../../frontend/pages/note/share/publicLink.js'

describe('public link', () => {
  test.each([
    ['a service on :8081 links to :3001', 'http://notes.example:8081', 'tok1', 'http://notes.example:3001/public/tok1'],
    ['a service without :8081 is used as it is', 'https://notes.example', 'tok2', 'https://notes.example/public/tok2'],
    ['only the first :8081 is replaced', 'http://h:8081/x:8081', 'tok3', 'http://h:3001/x:8081/public/tok3'],
    ['another port stays', 'http://127.0.0.1:18081', 'tok4', 'http://127.0.0.1:18081/public/tok4'],
    ['no token gives no link', 'http://notes.example:8081', null, ''],
    ['an empty token gives no link', 'http://notes.example:8081', '', ''],
  ])('%s', (_name, base, token, expected) => {
    expect(publicLink(base, token)).toBe(expected)
  })
})
