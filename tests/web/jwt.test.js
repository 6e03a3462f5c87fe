import { expect, test } from 'vitest'
import { tokenExpiryMs } from '../../frontend/core/jwt.js'

const encode = (value) => btoa(JSON.stringify(value)).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '')
const jwt = (payload) => `${encode({ alg: 'HS256' })}.${encode(payload)}.sig`

test.each([
  ['an exp claim, unpadded base64url', jwt({ exp: 1700000000, name: '??>' }), 1700000000000],
  ['no exp claim', jwt({ sub: 'u' }), null],
  ['exp 0', jwt({ exp: 0 }), null],
  ['not a JWT', 'opaque-token', null],
  ['a payload that is not JSON', 'a.bm90IGpzb24.c', null],
])('%s', (_name, token, expected) => {
  expect(tokenExpiryMs(token)).toBe(expected)
})
