import { Editor } from '@tiptap/core'
import { afterEach, describe, expect, test } from 'vitest'
import { noteEditorExtensions } from '../../frontend/editor/useNoteEditor.js'
import { createNotePlaces, mapOffset, mapPosition } from '../../frontend/pages/note/notePlaces.js'

const editors = []
afterEach(() => {
  for (const editor of editors.splice(0)) editor.destroy()
})
const docOf = (html) => {
  const editor = new Editor({ extensions: noteEditorExtensions(), content: html })
  editors.push(editor)
  return editor.state.doc
}

describe('places by note', () => {
  test('a place is kept per note, merged with what was kept, and the oldest goes past the limit', () => {
    const places = createNotePlaces(2)
    places.keep('a', { scroll: 10 })
    places.keep('a', { markdown: { start: 1 } })
    places.keep('b', { scroll: 20 })
    expect(places.take('a')).toEqual({ scroll: 10, markdown: { start: 1 } })
    places.keep('a', { scroll: 11 })
    places.keep('c', { scroll: 30 })
    expect(places.take('b')).toBeNull()
    expect(places.take('a').scroll).toBe(11)
    places.clear()
    expect(places.take('c')).toBeNull()
  })
})

describe('an offset in a changed text', () => {
  test.each([
    ['the text is unchanged', 'one two three', 'one two three', 8, 8],
    ['text came in before it', 'one two three', 'zero one two three', 8, 13],
    ['text went before it', 'one two three', 'two three', 8, 4],
    ['text came in after it', 'one two three', 'one two three four', 8, 8],
    ['its stretch was rewritten shorter', 'one two three', 'one X three', 6, 5],
    ['its stretch was rewritten longer', 'one two three', 'one TWO-TWO three', 6, 6],
    ['the text was cut short before it', 'one two three', 'one', 10, 3],
    ['the text became empty', 'one two three', '', 10, 0],
  ])('%s', (_case, before, after, offset, expected) => {
    expect(mapOffset(before, after, offset)).toBe(expected)
  })
})

describe('a position in a changed document', () => {
  // Positions: "<p>" opens at 0, so the first paragraph's text starts at 1.
  test.each([
    ['unchanged', '<p>alpha</p><p>beta</p>', '<p>alpha</p><p>beta</p>', 9, 9],
    ['a paragraph came in before it', '<p>alpha</p><p>beta</p>', '<p>new</p><p>alpha</p><p>beta</p>', 9, 14],
    ['the paragraph before it went', '<p>alpha</p><p>beta</p>', '<p>beta</p>', 9, 2],
    ['its paragraph was rewritten', '<p>alpha</p><p>beta gamma</p><p>end</p>', '<p>alpha</p><p>b</p><p>end</p>', 14, 9],
    ['the end of the note went', '<p>alpha</p><p>beta</p>', '<p>alpha</p>', 10, 7],
  ])('%s', (_case, before, after, pos, expected) => {
    const old = docOf(before)
    const next = docOf(after)
    // Both documents of one schema: the document of the other editor is read into it first.
    const mapped = mapPosition(next.type.schema.nodeFromJSON(old.toJSON()), next, pos)
    expect(mapped).toBe(expected)
  })
})
