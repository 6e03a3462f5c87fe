// A long note goes into the editor part by part, cut only between top-level blocks; an edit acts
// at once on what is in, and its update waits for the whole note. (That the parts make the same document as the whole body, cleaned, is shown
// in the browser: this DOM's parser drops the first element of a body.)
import { Editor } from '@tiptap/core'
import { mount } from '@vue/test-utils'
import { afterEach, expect, test, vi } from 'vitest'
import { defineComponent } from 'vue'
import { cleanHtml } from '../../frontend/core/html/cleanHtml.js'
import { PROGRESSIVE_LOAD_CHARS, PartialDocument, bodyParts, createDocumentLoader, cutAfter } from '../../frontend/editor/documentLoader.js'
import { noteEditorExtensions, useNoteEditor } from '../../frontend/editor/useNoteEditor.js'

const editors = []
const mounted = []
afterEach(() => {
  for (const wrapper of mounted.splice(0)) wrapper.unmount()
  for (const editor of editors.splice(0)) editor.destroy()
  vi.useRealTimers()
})

function editorWith(content) {
  const editor = new Editor({ content, extensions: noteEditorExtensions() })
  editors.push(editor)
  return editor
}

const paragraphs = (count, word, filler = '') =>
  Array.from({ length: count }, (_, i) => `<p>${word} ${i} <strong>bold</strong> <a href="https://example.com/${i}">link</a>${filler}</p>`).join('')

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

test('the parts come in one per task, with no update and no undo step, behind what was typed meanwhile', async () => {
  vi.useFakeTimers()
  // A list last among the blocks in so far: an edit then adds no empty paragraph at that end.
  const html = `${paragraphs(20, 'p')}<ul><li><p>item</p></li></ul>${paragraphs(20, 'q')}`
  const loader = createDocumentLoader(html, { firstChars: html.indexOf('<ul>') + 1, chars: 200 })
  const editor = new Editor({ content: loader.first, extensions: [...noteEditorExtensions(), PartialDocument.configure({ loading: loader.pending })] })
  editors.push(editor)
  const updates = vi.fn()
  editor.on('update', updates)
  const loaded = vi.fn()
  loader.start(editor, { onLoaded: loaded })
  expect(editor.state.doc.lastChild.type.name).toBe('bulletList')
  // Typed at the start, and a paragraph added after the last block in: both act at once.
  editor.commands.insertContentAt(1, 'typed ')
  editor.commands.insertContentAt(editor.state.doc.content.size, '<p>added</p>')
  expect(editor.getHTML()).toMatch(/^<p>typed p 0 .*<\/ul><p>added<\/p>$/)
  await vi.advanceTimersToNextFrame()
  vi.advanceTimersToNextTimer()
  expect(editor.state.doc.childCount).toBeGreaterThan(22)
  expect(loader.pending()).toBe(true)
  while (loader.pending()) vi.advanceTimersToNextTimer()
  expect(loaded).toHaveBeenCalledTimes(1)
  const whole = editorWith(cleanHtml(html)).getHTML()
  expect(editor.getHTML()).toBe(whole.replace('<p>p 0', '<p>typed p 0').replace('</ul>', '</ul><p>added</p>'))
  expect(updates).toHaveBeenCalledTimes(2)
  editor.commands.undo()
  editor.commands.undo()
  expect(editor.getHTML()).toBe(whole)
})

// The editor of a component, as the note page has it.
function mountedEditor(content) {
  const updates = []
  let handle = null
  const wrapper = mount(
    defineComponent({
      setup() {
        handle = useNoteEditor({ getContent: () => content, extensions: noteEditorExtensions(), onUpdate: (html) => updates.push(html), onRefresh: () => {} })
        return () => null
      },
    }),
  )
  mounted.push(wrapper)
  return { editor: handle.editor.value, flushEdits: handle.flushEdits, updates }
}

// Just past the size at which a note comes in parts, in four parts. Long paragraphs: the cuts
// and the parts are what these tests are about, and building editors in this DOM takes time by
// the node, not by the character.
const LONG_PARAGRAPH_FILLER = ' and more words'.repeat(64)
const longNote = () => paragraphs(Math.ceil(PROGRESSIVE_LOAD_CHARS / 1000), 'p', LONG_PARAGRAPH_FILLER)
let longWhole = null
// The long note typed into at its start, as the editor writes it when it takes the note at once.
const typedIntoLongNote = () => (longWhole ??= editorWith(cleanHtml(longNote())).getHTML()).replace('<p>p 0', '<p>typed p 0')

test('an edit during the load is raised once, with the whole note, when the last part is in', async () => {
  vi.useFakeTimers()
  const { editor, updates } = mountedEditor(longNote())
  await vi.advanceTimersToNextFrame()
  vi.advanceTimersToNextTimer()
  editor.commands.insertContentAt(1, 'typed ')
  expect(editor.getHTML()).toMatch(/^<p>typed p 0 /)
  expect(updates).toEqual([])
  for (let i = 0; i < 100 && updates.length === 0; i += 1) vi.advanceTimersToNextTimer()
  expect(updates).toEqual([typedIntoLongNote()])
})

test('a note that ends in a list, edited during the load, is raised once with its closing paragraph', () => {
  vi.useFakeTimers()
  const note = `${longNote()}<ul><li><p>last</p></li></ul>`
  const { editor, flushEdits, updates } = mountedEditor(note)
  editor.commands.insertContentAt(1, 'typed ')
  flushEdits()
  const loaded = `${editorWith(cleanHtml(note)).getHTML()}<p></p>`
  expect(updates).toEqual([loaded.replace('<p>p 0', '<p>typed p 0')])
  editor.commands.undo()
  expect(editor.getHTML()).toBe(loaded)
})

test.each([
  ['an edit waiting for the rest brings all of it in at once', true],
  ['nothing waiting leaves the rest to come in the background', false],
])('flushing the edits: %s', (_name, typed) => {
  vi.useFakeTimers()
  const { editor, flushEdits, updates } = mountedEditor(longNote())
  const blocks = editor.state.doc.childCount
  if (typed) editor.commands.insertContentAt(1, 'typed ')
  flushEdits()
  if (typed) expect(updates).toEqual([typedIntoLongNote()])
  else expect([updates, editor.state.doc.childCount]).toEqual([[], blocks])
})
