// Where the user was in each note, for the run: the caret or selection and the scroll, kept when
// another note or page opens and given back when the note shows again. A note that changed
// meanwhile (another device, the sync) keeps the scroll; its caret goes to the nearest place that
// still exists, found by what changed between the text left and the text found.

const LIMIT = 100

/** Places by note id, the least recently kept given up first past `limit`. */
export function createNotePlaces(limit = LIMIT) {
  const places = new Map()
  return {
    /** Merges `place` into what is kept for `id`. */
    keep(id, place) {
      if (!id) return
      const kept = { ...places.get(id), ...place }
      places.delete(id)
      places.set(id, kept)
      while (places.size > limit) places.delete(places.keys().next().value)
    },
    take: (id) => places.get(id) ?? null,
    clear: () => places.clear(),
  }
}

/**
 * The offset `offset` of the text `before` in the text `after`: the same before the changed
 * stretch, shifted by the change after it, and inside it the same distance from its start, but
 * not past the stretch that replaced it.
 */
export function mapOffset(before, after, offset) {
  const limit = Math.min(before.length, after.length)
  let start = 0
  while (start < limit && before[start] === after[start]) start += 1
  let end = 0
  while (end < limit - start && before[before.length - 1 - end] === after[after.length - 1 - end]) end += 1
  const oldEnd = before.length - end
  const newEnd = after.length - end
  if (offset <= start) return Math.min(offset, after.length)
  if (offset >= oldEnd) return offset - oldEnd + newEnd
  return Math.min(offset, newEnd)
}

/**
 * The position `pos` of the document `before` in the document `after` (of one schema), by the
 * same rule as `mapOffset`: documents compared from both ends, node by node.
 */
export function mapPosition(before, after, pos) {
  const start = before.content.findDiffStart(after.content)
  if (start === null) return Math.min(pos, after.content.size)
  let { a: oldEnd, b: newEnd } = before.content.findDiffEnd(after.content) ?? { a: before.content.size, b: after.content.size }
  // Compared from the end, a change that repeats what stands beside it overlaps the start: both
  // ends move past it alike.
  const overlap = start - Math.min(oldEnd, newEnd)
  if (overlap > 0) {
    oldEnd += overlap
    newEnd += overlap
  }
  if (pos <= start) return pos
  if (pos >= oldEnd) return pos - oldEnd + newEnd
  return Math.min(pos, newEnd)
}
