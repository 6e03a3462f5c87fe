// A long note goes into the editor part by part, cut only between top-level blocks; an edit acts
// on the whole note. (That the parts make the same document as the whole body, cleaned, is shown
// in the browser: this DOM's parser drops the first element of a body.)
import { Editor } from '@tiptap/core'
import { afterEach, expect, test, vi } from 'vitest'
import { cleanHtml } from '../../frontend/editor/cleanHtml.js'
import { bodyParts, createDocumentLoader, cutAfter } from '../../frontend/editor/documentLoader.js'
import { noteEditorExtensions } from '../../frontend/editor/useNoteEditor.js'

const editors = []
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy()
  vi.useRealTimers()
})

function editorWith(content) {
  const editor = new Editor({ content, extensions: noteEditorExtensions() })
  editors.push(editor)
  return editor
}

const paragraphs = (count, word) => Array.from({ length: count }, (_, i) => `<p>${word} ${i} <strong>bold</strong> <a href="https://example.com/${i}">link</a></p>`).join('')

test.each([
  ['after a paragraph', '<p>a</p><ul><li><p>b</p></li></ul>', 1, '<ul>'],
  ['past a list, not inside it', '<p>a</p><ul><li><p>b</p></li><li><p>c</p></li></ul><p>d</p>', 10, '<p>d'],
  ['past a paragraph left open', '<p>a<p>b</p><h2>c</h2>', 1, '<h2>'],
  ['past a comment and an attribute', '<p title="<p>">a</p><!-- <p> --><p>b</p>', 1, '<p>b'],
  ['past an unclosed table', '<p>a</p><table><tr><td>x<p>y</p></td></tr><p>z</p>', 9, null],
])('a cut %s', (_name, html, from, before) => {
  expect(cutAfter(html, 0, from)).toBe(before === null ? -1 : html.indexOf(before, from))
})

test('the body comes in parts that make it whole again', () => {
  const html = '<p>a</p><ul><li><p>b</p></li><li><p>c</p></li></ul><p>d</p>'
  const take = bodyParts(html)
  expect([take(1), take(1), take(1), take(1)]).toEqual(['<p>a</p>', '<ul><li><p>b</p></li><li><p>c</p></li></ul>', '<p>d</p>', ''])
})

test('the parts come in one per task, no undo step and no update, and an edit waits for none', async () => {
  vi.useFakeTimers()
  const html = paragraphs(40, 'p')
  const loader = createDocumentLoader(html, { firstChars: 200, chars: 200 })
  const editor = editorWith(loader.first)
  const updates = vi.fn()
  editor.on('update', updates)
  const loadedBlocks = () => editor.state.doc.childCount
  const first = loadedBlocks()
  expect(first).toBeLessThan(40)
  loader.start(editor)
  await vi.advanceTimersToNextFrame()
  vi.advanceTimersToNextTimer()
  expect(loadedBlocks()).toBeGreaterThan(first)
  expect(loadedBlocks()).toBeLessThan(40)
  // Typing at the start of the note, then the rest arrives behind the typed text.
  editor.commands.insertContentAt(1, 'typed ')
  loader.finish()
  expect(loader.pending()).toBe(false)
  expect(editor.getHTML()).toBe(editorWith(cleanHtml(html)).getHTML().replace('<p>p 0', '<p>typed p 0'))
  expect(updates).toHaveBeenCalledTimes(1)
  editor.commands.undo()
  expect(editor.getHTML()).toBe(editorWith(cleanHtml(html)).getHTML())
})
