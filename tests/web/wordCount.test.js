import { Editor } from '@tiptap/core'
import { afterEach, describe, expect, test } from 'vitest'
import { countText, createDocumentCounter } from '../../frontend/editor/wordCount.js'
import { noteEditorExtensions } from '../../frontend/editor/useNoteEditor.js'

let editor = null
afterEach(() => {
  editor?.destroy()
  editor = null
})

const docOf = (html) => {
  editor = new Editor({ extensions: noteEditorExtensions(), content: html })
  return editor.state.doc
}

describe('counting a text', () => {
  test.each([
    ['nothing', '', 0, 0],
    ['blanks only', ' \t ', 0, 3],
    ['two words', 'Hello world', 2, 11],
    ['punctuation on its own is no word', 'well — then', 2, 11],
    ['a word with an apostrophe and a hyphen', "it's well-known", 2, 15],
    ['digits', 'in 2026', 2, 7],
    ['an emoji is one character', 'hi 🦊', 1, 4],
    ['line breaks are no characters', 'one\ntwo', 2, 6],
    ['accented letters', 'café déjà vu', 3, 12],
  ])('%s', (_case, text, words, characters) => {
    expect(countText(text)).toEqual({ words, characters })
  })
})

describe('counting a document', () => {
  test('blocks, list items and hard breaks part words; a note link counts as its label', () => {
    const doc = docOf(
      '<p>One two</p><ul><li><p>three</p></li><li><p>four</p></li></ul><p>five<br>six ' +
        '<a data-note-link="" data-note-id="n-1" href="/notes/n-1" class="note-link">📄 Seven</a></p>',
    )
    expect(createDocumentCounter()(doc)).toEqual({ words: 7, characters: 'One two'.length + 'three'.length + 'four'.length + 'fivesix Seven'.length })
  })

  test('a range counts what it covers, cutting the blocks at its ends', () => {
    const doc = docOf('<p>alpha beta</p><p>gamma</p><p>delta epsilon</p>')
    // From inside "beta" to inside "delta".
    const from = 1 + 'alpha be'.length
    const to = doc.content.size - 1 - ' epsilon'.length - 2
    expect(createDocumentCounter()(doc, from, to)).toEqual({ words: 3, characters: 'ta'.length + 'gamma'.length + 'del'.length })
  })

  test('an edit counts the block it changed again and takes the others as counted', () => {
    const blocks = Array.from({ length: 50 }, (_, i) => `<p>block ${i}</p>`).join('')
    const doc = docOf(blocks)
    const count = createDocumentCounter()
    expect(count(doc)).toEqual({ words: 100, characters: 50 * 'block '.length + 10 + 40 * 2 })
    editor.commands.insertContentAt(1, 'new ')
    const next = editor.state.doc
    expect(next.child(1)).toBe(doc.child(1))
    expect(count(next).words).toBe(101)
  })
})
