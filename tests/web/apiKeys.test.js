import { expect, test } from 'vitest'
import { creationBody, expiryLabel, expiryStatus, formatDate, mcpSnippet } from '../../frontend/pages/settings/apiKeys.js'

const NOW = Date.UTC(2026, 5, 15, 12, 0, 0)
const MIN = 60000
const HOUR = 3600000
const DAY = 86400000
const at = (offset) => new Date(NOW + offset).toISOString()
const dateOf = (offset) => new Date(NOW + offset).toLocaleDateString()

test.each([
  ['30 s ago', at(-30000), 'just now'],
  ['in the future', at(5 * MIN), 'just now'],
  ['a minute ago', at(-MIN), '1m ago'],
  ['59 minutes ago', at(-59 * MIN - 59000), '59m ago'],
  ['an hour ago', at(-HOUR), '1h ago'],
  ['23.9 hours ago', at(-24 * HOUR + 1), '23h ago'],
  ['a day ago', at(-DAY), '1d ago'],
  ['29 days ago', at(-29 * DAY), '29d ago'],
  ['30 days ago', at(-30 * DAY), dateOf(-30 * DAY)],
])('formatDate of a time %s: %j', (_name, time, text) => {
  expect(formatDate(time, NOW)).toBe(text)
})

test.each([
  ['no expiry', null, 'never', 'Never expires'],
  ['in 90 minutes', at(90 * MIN), 'soon', 'Expires in 2h'],
  ['in exactly 24 hours', at(24 * HOUR), 'soon', 'Expires in 24h'],
  ['in 25 hours', at(25 * HOUR), 'soon', 'Expires in 2d'],
  ['in exactly 7 days', at(7 * DAY), 'soon', 'Expires in 7d'],
  ['in 7 days and a second', at(7 * DAY + 1000), 'active', 'Expires in 8d'],
  ['in 30 days', at(30 * DAY), 'active', 'Expires in 30d'],
  ['in 45 days', at(45 * DAY), 'active', `Expires ${dateOf(45 * DAY)}`],
  ['right now', at(0), 'expired', 'Expired just now'],
  ['3 days ago', at(-3 * DAY), 'expired', 'Expired 3d ago'],
  ['40 days ago', at(-40 * DAY), 'expired', `Expired ${dateOf(-40 * DAY)}`],
])('a key expiring %s', (_name, expiresAt, status, label) => {
  const key = { id: 'k', name: 'k', expires_at: expiresAt }
  expect(expiryStatus(key, NOW)).toBe(status)
  expect(expiryLabel(key, NOW)).toBe(label)
})

test.each([
  ['trimmed, 90 days', '  CI key  ', 90, { name: 'CI key', expires_in_days: 90 }],
  ['never expires', 'Editor', 0, { name: 'Editor' }],
  ['the expiry as text from a list', 'Editor', '365', { name: 'Editor', expires_in_days: 365 }],
  ['blanks only', '   ', 30, null],
  ['empty', '', 0, null],
])('creation body: %s', (_name, name, days, body) => {
  expect(creationBody(name, days)).toEqual(body)
})

test.each([
  ['an https address', 'https://notes.velnor.example', 'https://notes.velnor.example/mcp'],
  ['an address with port and path', 'http://127.0.0.1:8080/base/', 'https://127.0.0.1:8080/mcp'],
])('the MCP snippet for %s', (_name, serviceUrl, url) => {
  const text = mcpSnippet(serviceUrl)
  expect(JSON.parse(text)).toEqual({ mcpServers: { velnor: { url, headers: { Authorization: 'Bearer vrx_your_api_key_here' } } } })
  expect(text.split('\n')[1]).toBe('  "mcpServers": {')
})
