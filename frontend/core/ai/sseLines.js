// The line layer of the assistant's server-sent event streams: bytes in, whole lines out, and
// the one "data: " JSON value a line may carry.

const DATA_PREFIX = 'data: '

/**
 * Splits a stream into lines. Bytes go through one streaming decoder, so a character split
 * between two chunks is decoded once, whole; text may be fed as it is.
 */
export class SseLineBuffer {
  buf = ''
  #decoder = new TextDecoder('utf-8')

  /** Appends a chunk and answers the complete lines it finished, in order. */
  feed(chunk) {
    this.buf += typeof chunk === 'string' ? chunk : this.#decoder.decode(chunk, { stream: true })
    const pieces = this.buf.split('\n')
    this.buf = pieces.pop()
    return pieces
  }

  /** The text after the last line feed as one last line, or nothing when there is none. */
  flush() {
    this.buf += this.#decoder.decode()
    const rest = this.buf
    this.buf = ''
    return rest === '' ? [] : [rest]
  }
}

/** The JSON value of one event line, or undefined for every line that carries none. */
export function parseDataLine(line) {
  const trimmed = line.trim()
  if (!trimmed.startsWith(DATA_PREFIX)) return undefined
  try {
    return JSON.parse(trimmed.slice(DATA_PREFIX.length))
  } catch {
    return undefined
  }
}

/**
 * Reads a response body to its end and hands every line to `onLine`. A last line without a
 * line feed is handed on only with `keepLastLine`; the chat drops it, the agent stream keeps it.
 * A failure while reading reaches the caller.
 */
export async function readSseLines(body, onLine, { keepLastLine = false } = {}) {
  const reader = body.getReader()
  const lines = new SseLineBuffer()
  for (;;) {
    const { done, value } = await reader.read()
    if (done) break
    for (const line of lines.feed(value)) onLine(line)
  }
  const last = lines.flush()
  if (keepLastLine) for (const line of last) onLine(line)
}
