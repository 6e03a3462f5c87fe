import { Extension, createDocument } from '@tiptap/core'
import { skipTrailingNodeMeta } from '@tiptap/extensions'
import { cleanHtml } from '../core/html/cleanHtml.js'

// A body this long opens with its first blocks, the rest following in the background: cleaning,
// parsing and drawing a 1 MB note at once keeps the editor from taking keys for a second.
export const PROGRESSIVE_LOAD_CHARS = 64 * 1024
const FIRST_PART_CHARS = 16 * 1024
const LATER_PART_CHARS = 24 * 1024

// Top-level elements that the editor's parser reads as one block of the document with nothing
// open before or after it: the document parses the same when cut between two of them.
const SELF_CONTAINED_BLOCKS = new Set(['P', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'UL', 'OL', 'BLOCKQUOTE', 'PRE', 'TABLE', 'HR'])

const LOADED_END = 'velnorLoadedEnd'
// Marks a candidate cut: the parser puts it last in the body only where nothing is open.
const CUT_MARK = 'velnor-cut'
const BLOCK_START = /<(?:p|h[1-6]|ul|ol|blockquote|pre|table|hr)[\s/>]/gi

/**
 * Where the raw HTML `html`, read from `start` (a place where it can be cut), can be cut again at
 * or after `from`, so that its sides parse apart as they parse together: before a block's start
 * tag at the top level, right after a self-contained block, with no element, formatting,
 * comment, attribute or raw text open there. Checked by parsing the text from `start` to there,
 * in a document of its own where nothing loads or runs; -1 when no place is found.
 */
export function cutAfter(html, start, from) {
  BLOCK_START.lastIndex = from
  for (let tries = 0; tries < 8; tries += 1) {
    const match = BLOCK_START.exec(html)
    if (!match) return -1
    const at = match.index
    const body = new DOMParser().parseFromString(`${html.slice(start, at)}<i id="${CUT_MARK}"></i>`, 'text/html').body
    const mark = body.lastChild
    let before = mark?.previousSibling
    while (before?.nodeType === 3 && !/[^ \t\r\n\f]/.test(before.nodeValue)) before = before.previousSibling
    if (mark?.nodeName === 'I' && mark.id === CUT_MARK && before && isBlock(before)) return at
  }
  return -1
}

const isBlock = (node) => node.nodeType === 1 && SELF_CONTAINED_BLOCKS.has(node.nodeName)

/**
 * The raw HTML in parts of about `chars` characters, cut only where `cutAfter` allows:
 * `take(chars)` answers the next part, '' at the end.
 */
export function bodyParts(html) {
  let at = 0
  return function take(chars) {
    if (at >= html.length) return ''
    const cut = html.length - at > chars ? cutAfter(html, at, at + chars) : -1
    const end = cut < 0 ? html.length : cut
    const part = html.slice(at, end)
    at = end
    return part
  }
}

/**
 * Loads a long body into `editor` part by part: answers the cleaned HTML the editor starts with,
 * and after `start()` appends the rest one part per task, cleaned as it goes in, right after the
 * last block that came in, however the blocks before changed meanwhile: an edit acts at once on
 * what is in, and what is added after the last block stays before the blocks still to come. The
 * appended parts are no edit (no undo step, no update, no autolink, no trailing paragraph).
 * `finish()` appends all that is left at once: before whatever means the whole note. `onLoaded`
 * hears the last part go in, not a cancel.
 */
export function createDocumentLoader(html, { firstChars = FIRST_PART_CHARS, chars = LATER_PART_CHARS } = {}) {
  const take = bodyParts(html)
  const first = take(firstChars)
  // Each part costs a pass over all the editor holds, so parts grow with it: a few passes in all.
  let loadedChars = first.length
  const nextPart = () => {
    const next = take(Math.max(chars, loadedChars / 2))
    loadedChars += next.length
    return next
  }
  let part = nextPart()
  let editor = null
  let timer = null
  let onLoaded = null
  // Where the next part goes: right after the parts in, however the document changed meanwhile.
  let end = 0

  function follow({ transaction, appendedTransactions }) {
    for (const tr of [transaction, ...appendedTransactions]) {
      const appendedEnd = tr.getMeta(LOADED_END)
      end = appendedEnd ?? tr.mapping.map(end, 1)
    }
  }

  function append(count) {
    const { schema, options: editorOptions } = editor
    const tr = editor.state.tr
    let at = end
    for (let taken = 0; part && taken < count; taken += 1, part = nextPart()) {
      const doc = createDocument(cleanHtml(part), schema, editorOptions.parseOptions)
      tr.insert(at, doc.content)
      at += doc.content.size
    }
    tr.setMeta(LOADED_END, at).setMeta('addToHistory', false).setMeta('preventUpdate', true)
    tr.setMeta('preventAutolink', true).setMeta(skipTrailingNodeMeta, true)
    editor.view.dispatch(tr)
    if (part) return
    const loaded = onLoaded
    stop()
    loaded?.()
  }

  function step() {
    timer = null
    if (editor.isDestroyed) return stop()
    append(1)
    if (editor) timer = setTimeout(step, 0)
  }

  function stop() {
    clearTimeout(timer)
    timer = null
    part = ''
    onLoaded = null
    editor?.off('transaction', follow)
    editor = null
  }

  return {
    first: cleanHtml(first),
    /** True while parts are still to come. */
    pending: () => editor !== null,
    start(instance, { onLoaded: loaded = null } = {}) {
      if (!part) return
      editor = instance
      onLoaded = loaded
      end = editor.state.doc.content.size
      editor.on('transaction', follow)
      // The first part is painted before the next goes in.
      requestAnimationFrame(() => {
        if (editor && timer === null) timer = setTimeout(step, 0)
      })
    },
    finish() {
      if (editor && !editor.isDestroyed) append(Infinity)
    },
    /** Nothing more comes in: the editor was given other content or goes away. */
    cancel: stop,
  }
}

/**
 * While `loading()`, the editor adds no empty paragraph at the end of the document after an edit:
 * the end there is only where the blocks in so far stop.
 */
export const PartialDocument = Extension.create({
  name: 'partialDocument',
  addOptions: () => ({ loading: () => false }),
  dispatchTransaction({ transaction, next }) {
    if (this.options.loading()) transaction.setMeta(skipTrailingNodeMeta, true)
    next(transaction)
  },
})
