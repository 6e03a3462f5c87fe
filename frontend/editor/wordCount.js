// Words and characters of a note's text. A word is a run of characters between blanks that holds
// a letter or a digit; characters are counted as the user sees them typed, line breaks left out.
// The editor's document is counted block by block: a change leaves the blocks it did not touch as
// the same nodes, which are not counted again, so a key in a long note counts one block.

const WORD = /\S*[\p{L}\p{N}]\S*/gu
const SURROGATE_PAIR = /[\uD800-\uDBFF][\uDC00-\uDFFF]/g
const LINE_BREAK = /\n/g

const matches = (text, pattern) => text.match(pattern)?.length ?? 0

/** The words and characters of a text. */
export function countText(text) {
  return {
    words: matches(text, WORD),
    characters: text.length - matches(text, SURROGATE_PAIR) - matches(text, LINE_BREAK),
  }
}

// A note link counts as its label, a hard break parts words; other leaves (formulas, diagrams,
// images) hold no words.
function leafText(node) {
  if (node.type.name === 'noteLink') return node.attrs.label ?? ''
  return node.type.name === 'hardBreak' ? '\n' : ''
}

const textOf = (block, from, to) => block.textBetween(from, to, '\n', leafText)

const add = (sum, count) => ({ words: sum.words + count.words, characters: sum.characters + count.characters })
const NONE = Object.freeze({ words: 0, characters: 0 })

/** A counter of one editor's documents, remembering each top-level block's count. */
export function createDocumentCounter() {
  const counted = new WeakMap()
  function countBlock(block) {
    let count = counted.get(block)
    if (!count) {
      count = countText(textOf(block, 0, block.content.size))
      counted.set(block, count)
    }
    return count
  }

  /** The count of the document `doc` between the positions `from` and `to` (all of it without). */
  return function count(doc, from = 0, to = doc.content.size) {
    let sum = NONE
    doc.forEach((block, start) => {
      const end = start + block.nodeSize
      if (end <= from || start >= to) return
      if (start >= from && end <= to) {
        sum = add(sum, countBlock(block))
        return
      }
      const size = block.content.size
      const inner = (pos) => Math.min(size, Math.max(0, pos - start - 1))
      sum = add(sum, countText(textOf(block, inner(from), inner(to))))
    })
    return sum
  }
}
