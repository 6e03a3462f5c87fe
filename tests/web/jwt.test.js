import { expect, test } from 'vitest'
import { tokenExpiryMs, tokenTimesMs } from '../../frontend/core/jwt.js'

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

test.each([
  ['exp and iat', jwt({ iat: 1700000000, exp: 1700000060 }), { expiresAt: 1700000060000, issuedAt: 1700000000000 }],
  ['exp without iat', jwt({ exp: 1700000060 }), { expiresAt: 1700000060000, issuedAt: null }],
  ['an iat that is no number', jwt({ iat: 'yesterday', exp: 1700000060 }), { expiresAt: 1700000060000, issuedAt: null }],
  ['a payload that is JSON but no object', `a.${encode(5)}.c`, { expiresAt: null, issuedAt: null }],
  ['not a JWT', 'opaque-token', { expiresAt: null, issuedAt: null }],
])('times of a token with %s', (_name, token, expected) => {
  expect(tokenTimesMs(token)).toEqual(expected)
})
