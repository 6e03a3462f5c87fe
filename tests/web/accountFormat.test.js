import { expect, test } from 'vitest'
import {
  deviceName,
  featureLabel,
  formatBytes,
  relativeTime,
  storageBarClass,
  storagePercent,
} from '../../frontend/pages/settings/accountFormat.js'

const GB = 1024 ** 3
const plan = (used, limit) => ({ plan: 'free', usage: { storage_bytes: used }, limits: { storage_bytes: limit } })

test.each([
  [0, '0 B'],
  [null, '0 B'],
  [undefined, '0 B'],
  [500, '500 B'],
  [1024, '1 KB'],
  [1536, '1.5 KB'],
  [1048576, '1 MB'],
  [2 * GB, '2 GB'],
  [1024 * GB, '1024 GB'],
  [0.5, '0.5 B'],
])('%j bytes read %j', (bytes, text) => {
  expect(formatBytes(bytes)).toBe(text)
})

test.each([
  ['no plan', null, 0, 'bar-green'],
  ['a limit of 0', plan(100, 0), 0, 'bar-green'],
  ['no limits at all', { plan: 'free', usage: { storage_bytes: 5 } }, 0, 'bar-green'],
  ['nothing used', plan(0, 1000), 0, 'bar-green'],
  ['69 %', plan(690, 1000), 69, 'bar-green'],
  ['69.5 % rounds to 70', plan(695, 1000), 70, 'bar-yellow'],
  ['70 %', plan(700, 1000), 70, 'bar-yellow'],
  ['90 %', plan(900, 1000), 90, 'bar-red'],
  ['95 %', plan(950, 1000), 95, 'bar-red'],
  ['over the limit stops at 100', plan(5000, 1000), 100, 'bar-red'],
])('%s', (_name, record, percent, bar) => {
  expect(storagePercent(record)).toBe(percent)
  expect(storageBarClass(storagePercent(record))).toBe(bar)
})

test.each([
  ['30 seconds ago', 30 * 1000, 'just now'],
  ['5 minutes ago', 5 * 60000, '5m ago'],
  ['59 minutes ago', 59 * 60000, '59m ago'],
  ['3 hours ago', 3 * 3600000 + 1000, '3h ago'],
  ['2 days ago', 2 * 86400000 + 5000, '2d ago'],
])('%s reads %j', (_name, ago, text) => {
  const now = Date.parse('2026-01-10T12:00:00Z')
  expect(relativeTime(new Date(now - ago).toISOString(), now)).toBe(text)
})

test.each([null, undefined, '', 'not a date'])('no relative time for %j', (value) => {
  expect(relativeTime(value)).toBeNull()
})

test('device names fall back to the type, then "Unknown"; features read with blanks', () => {
  expect(deviceName({ device_name: 'Laptop', device_type: 'desktop' })).toBe('Laptop')
  expect(deviceName({ device_name: '', device_type: 'mobile' })).toBe('mobile')
  expect(deviceName({})).toBe('Unknown')
  expect(featureLabel('api_access_v2')).toBe('api access v2')
})
