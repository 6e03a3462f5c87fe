import { describe, expect, test } from 'vitest'
import { SseLineBuffer, parseDataLine, readSseLines } from '../../frontend/core/ai/sseLines.js'

const bytes = (text) => new TextEncoder().encode(text)

describe('SseLineBuffer', () => {
  test('a character split between two chunks is decoded once, whole', () => {
    const encoded = bytes('data: {"text":"café"}\n')
    const split = encoded.indexOf(0xc3) + 1
    const buffer = new SseLineBuffer()
    expect(buffer.feed(encoded.slice(0, split))).toEqual([])
    expect(buffer.feed(encoded.slice(split))).toEqual(['data: {"text":"café"}'])
    expect(buffer.flush()).toEqual([])
  })

  test.each([
    ['lines end in "\\n"', ['a\nb\n'], ['a', 'b'], []],
    ['"\\r\\n" leaves "\\r" for the trim', ['a\r\nb\r\n'], ['a\r', 'b\r'], []],
    ['a line split over chunks', ['da', 'ta: 1', '\n'], ['data: 1'], []],
    ['a last line without a line feed waits for flush', ['a\nlast'], ['a'], ['last']],
    ['blank lines are lines', ['\n\n'], ['', ''], []],
  ])('%s', (_name, chunks, lines, flushed) => {
    const buffer = new SseLineBuffer()
    expect(chunks.flatMap((chunk) => buffer.feed(bytes(chunk)))).toEqual(lines)
    expect(buffer.flush()).toEqual(flushed)
    expect(buffer.buf).toBe('')
  })

  test('decoded text may be fed as it is', () => {
    const buffer = new SseLineBuffer()
    expect(buffer.feed('x\ny')).toEqual(['x'])
    expect(buffer.buf).toBe('y')
  })
})

describe('parseDataLine', () => {
  test.each([
    ['a data line', 'data: {"type":"chunk"}', { type: 'chunk' }],
    ['surrounding blanks and "\\r"', '  data: {"a":1}\r', { a: 1 }],
    ['"data:" without the blank', 'data:{"a":1}', undefined],
    ['text that is not JSON', 'data: hello', undefined],
    ['an event field', 'event: message', undefined],
    ['a comment', ': keep-alive', undefined],
    ['a blank line', '', undefined],
    ['a bare JSON value', 'data: 3', 3],
  ])('%s', (_name, line, value) => {
    expect(parseDataLine(line)).toEqual(value)
  })
})

describe('readSseLines', () => {
  const body = (chunks) =>
    new ReadableStream({
      start(controller) {
        for (const chunk of chunks) controller.enqueue(bytes(chunk))
        controller.close()
      },
    })

  test.each([
    ['the chat drops an unterminated last line', false, ['a\nb'], ['a']],
    ['the agent stream keeps it', true, ['a\nb'], ['a', 'b']],
    ['a terminated last line is not repeated', true, ['a\n'], ['a']],
  ])('%s', async (_name, keepLastLine, chunks, lines) => {
    const seen = []
    await readSseLines(body(chunks), (line) => seen.push(line), { keepLastLine })
    expect(seen).toEqual(lines)
  })
})
