// The front end's readers of text that comes from outside (a stream from the service, key
// events, a backup file) on seeded random input: each ends with a result or a clear error.
import { describe, expect, test } from 'vitest'
import { SseLineBuffer, parseDataLine } from '../../frontend/core/ai/sseLines.js'
import { MISSING_NOTES, importPlan, parseBackup } from '../../frontend/core/backup.js'
import { recordKeyPress } from '../../frontend/pages/settings/shortcutRecording.js'

const RUNS = 2000

// mulberry32: small, fast and the same sequence for the same seed, so a failure reproduces.
function random(seed) {
  let state = seed >>> 0
  return () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

const pick = (next, items) => items[Math.floor(next() * items.length)]
const PIECES = ['data: ', '{"type":"chunk","content":"', 'é', '€', '😀', '\n', '\r\n', '"}', ' ', ':', 'x', '\\', '\u0000', '[', ']']

function randomText(next, maxPieces = 20) {
  let text = ''
  const count = Math.floor(next() * maxPieces)
  for (let i = 0; i < count; i++) text += next() < 0.8 ? pick(next, PIECES) : String.fromCodePoint(Math.floor(next() * 0x2ffff))
  // Lone surrogates cannot be encoded as UTF-8; the service never sends them.
  return text.replace(/[\ud800-\udfff]/g, '?')
}

describe('stream line buffer', () => {
  test('bytes cut anywhere give back the lines of the text, and no line breaks the data reader', () => {
    const next = random(0x5e11)
    const encoder = new TextEncoder()
    for (let run = 0; run < RUNS; run++) {
      const text = randomText(next)
      const bytes = encoder.encode(text)
      const buffer = new SseLineBuffer()
      const lines = []
      let at = 0
      while (at < bytes.length) {
        const end = Math.min(bytes.length, at + 1 + Math.floor(next() * 8))
        lines.push(...buffer.feed(bytes.subarray(at, end)))
        at = end
      }
      lines.push(...buffer.flush())
      const expected = text.split('\n')
      if (expected.at(-1) === '') expected.pop()
      expect(lines, JSON.stringify(text)).toEqual(expected)
      for (const line of lines) expect(() => parseDataLine(line)).not.toThrow()
    }
  })
})

describe('shortcut recorder', () => {
  const KEYS = ['Control', 'Alt', 'Shift', 'Meta', 'OS', 'a', 'K', ' ', 'ArrowUp', 'F5', 'Tab', 'Dead', 'Unidentified', '', '😀', 'é', '+']
  test('any key event is a modifier, an ignored key or a shortcut in the grammar\'s order', () => {
    const next = random(0xc0de)
    for (let run = 0; run < RUNS; run++) {
      const event = {
        key: next() < 0.85 ? pick(next, KEYS) : randomText(next, 3),
        ctrlKey: next() < 0.5,
        altKey: next() < 0.5,
        shiftKey: next() < 0.5,
        metaKey: next() < 0.5,
      }
      const press = recordKeyPress(event)
      expect(['modifier', 'ignored', 'shortcut'], JSON.stringify(event)).toContain(press.kind)
      if (press.kind === 'ignored') continue
      const text = press.kind === 'modifier' ? press.liveText : press.text
      const parts = text.split('+')
      const modifiers = parts.slice(0, -1).filter((part) => ['Ctrl', 'Alt', 'Shift', 'Super'].includes(part))
      expect(modifiers.length, text).toBeGreaterThan(0)
      const order = modifiers.map((name) => ['Ctrl', 'Alt', 'Shift', 'Super'].indexOf(name))
      expect(order, text).toEqual([...order].sort((a, b) => a - b))
      if (press.kind === 'modifier') expect(parts.at(-1)).toBe('...')
    }
  })
})

describe('backup file reader', () => {
  function randomValue(next, depth = 0) {
    const kind = Math.floor(next() * (depth > 3 ? 5 : 8))
    if (kind === 0) return null
    if (kind === 1) return next() < 0.5
    if (kind === 2) return Math.floor(next() * 2000) - 1000
    if (kind === 3) return randomText(next, 4)
    if (kind === 4) return pick(next, ['folder', 'note', '', 'notes', 'tags'])
    if (kind === 5) return Array.from({ length: Math.floor(next() * 4) }, () => randomValue(next, depth + 1))
    const object = {}
    for (let i = Math.floor(next() * 4); i > 0; i--) {
      object[pick(next, ['notes', 'tags', 'type', 'title', 'id', 'parent_id', 'content'])] = randomValue(next, depth + 1)
    }
    return object
  }

  test('any text gives notes and tags with a plan, or a clear error', () => {
    const next = random(0xbac4)
    for (let run = 0; run < RUNS; run++) {
      const value = randomValue(next)
      let text = JSON.stringify(value) ?? 'undefined'
      if (next() < 0.2) text = text.slice(0, Math.floor(next() * text.length))
      let parsed
      try {
        parsed = parseBackup(text)
      } catch (error) {
        expect(error, text).toBeInstanceOf(Error)
        if (!(error instanceof SyntaxError)) expect(error.message, text).toBe(MISSING_NOTES)
        continue
      }
      expect(Array.isArray(parsed.notes) && Array.isArray(parsed.tags), text).toBe(true)
      const plan = importPlan(parsed.notes)
      expect(plan.total, text).toBe(parsed.notes.length)
      expect(plan.notebooks.length + plan.notes.length, text).toBe(parsed.notes.length)
    }
  })
})
