// Where a query occurs in a text, as a find bar counts it: case folded, every occurrence, none
// overlapping another.

// Lower case of the same length, so that an index in it is an index in the text: the few
// characters whose lower case is longer ("İ") are compared as they are.
function foldCase(text) {
  const lower = text.toLowerCase()
  if (lower.length === text.length) return lower
  let folded = ''
  for (const char of text) {
    const one = char.toLowerCase()
    folded += one.length === char.length ? one : char
  }
  return folded
}

/** The places of `query` in `text`, each `{ from, to }` in UTF-16 units, in order. */
export function findMatches(text, query) {
  if (!query) return []
  const haystack = foldCase(text)
  const needle = foldCase(query)
  const matches = []
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, at + needle.length)) {
    matches.push({ from: at, to: at + needle.length })
  }
  return matches
}

/** The match `step` places on from `current` among `count`, wrapping at both ends. */
export function stepMatch(current, count, step) {
  if (count === 0) return -1
  if (current < 0) return step < 0 ? count - 1 : 0
  return (((current + step) % count) + count) % count
}

/** The first match at or after `offset`, else the first: where a search starts from the caret. */
export function matchAtOrAfter(matches, offset) {
  if (matches.length === 0) return -1
  const index = matches.findIndex((match) => match.from >= offset)
  return index < 0 ? 0 : index
}

/** What the find bar shows: "3 of 12", "No results", nothing while the field is empty. */
export function matchCountText(query, current, count) {
  if (!query) return ''
  if (count === 0) return 'No results'
  return `${current + 1} of ${count}`
}
