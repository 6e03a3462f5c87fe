// Names proposed for a file that the user saves. A Linux file system holds at most 255 bytes of
// UTF-8 in one name, and the save dialog greys out "Save" for a longer one without saying why.

export const MAX_FILE_NAME_BYTES = 255

const encoder = new TextEncoder()
const utf8Length = (text) => encoder.encode(text).length
// Whole user-perceived characters: a base letter keeps its combining marks, an emoji its
// modifiers and joiners, and no surrogate pair is ever split.
const graphemes = new Intl.Segmenter(undefined, { granularity: 'grapheme' })

/** `text` cut to at most `maxBytes` bytes of UTF-8, after a whole grapheme cluster. */
export function cutToBytes(text, maxBytes) {
  if (utf8Length(text) <= maxBytes) return text
  let used = 0
  let end = 0
  for (const { segment, index } of graphemes.segment(text)) {
    used += utf8Length(segment)
    if (used > maxBytes) break
    end = index + segment.length
  }
  return text.slice(0, end)
}

/**
 * `name` as a file system can hold it: at most `maxBytes` bytes of UTF-8, cut at a whole
 * character before its extension (from the last "."), which is kept. A name whose extension
 * leaves no room is cut as a whole.
 */
export function fitFileName(name, maxBytes = MAX_FILE_NAME_BYTES) {
  const text = String(name ?? '')
  if (utf8Length(text) <= maxBytes) return text
  const dot = text.lastIndexOf('.')
  if (dot > 0) {
    const extension = text.slice(dot)
    const stem = cutToBytes(text.slice(0, dot), maxBytes - utf8Length(extension))
    if (stem !== '') return stem + extension
  }
  return cutToBytes(text, maxBytes)
}
