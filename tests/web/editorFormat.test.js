import { Editor } from '@tiptap/core'
import { describe, expect, test } from 'vitest'
import { displayUrl } from '../../frontend/editor/linkTooltip.js'
import { parseImageAlignment, parseImageWidth, renderImageStyle } from '../../frontend/editor/nodes/image.js'
import { noteLinkPlainText, parseNoteLinkLabel } from '../../frontend/editor/nodes/noteLink.js'
import { SLASH_ITEMS, filterSlashItems } from '../../frontend/editor/nodes/slashItems.js'
import { noteEditorExtensions } from '../../frontend/editor/useNoteEditor.js'

function imageElement(attributes) {
  const element = document.createElement('img')
  for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value)
  return element
}

describe('image style out and back', () => {
  test.each([
    ['left with width', { alignment: 'left', width: 240 }, 'margin-right:auto;display:block;max-width:100%;width:240px'],
    ['center with width', { alignment: 'center', width: 320 }, 'margin-left:auto;margin-right:auto;display:block;max-width:100%;width:320px'],
    ['right with width', { alignment: 'right', width: 100 }, 'margin-left:auto;display:block;max-width:100%;width:100px'],
    ['left without width', { alignment: 'left', width: null }, 'margin-right:auto;display:block;max-width:100%'],
    ['center without width', { alignment: 'center', width: null }, 'margin-left:auto;margin-right:auto;display:block;max-width:100%'],
    ['right without width', { alignment: 'right', width: null }, 'margin-left:auto;display:block;max-width:100%'],
    ['a width held as text', { alignment: 'center', width: '50%' }, 'margin-left:auto;margin-right:auto;display:block;max-width:100%;width:50%'],
  ])('%s', (_name, attrs, style) => {
    expect(renderImageStyle(attrs)).toBe(style)
    const back = imageElement({ src: 'a.png', style, 'data-alignment': attrs.alignment })
    expect(parseImageAlignment(back)).toBe(attrs.alignment)
    expect(parseImageWidth(back)).toBe(attrs.width)
  })

  test.each([
    ['a width attribute without a style width', { width: '180' }, 180],
    ['a style width ahead of the attribute', { style: 'width:90px', width: '180' }, 90],
    ['neither', {}, null],
    ['an em width', { style: 'display:block;width:12em' }, '12em'],
  ])('width from %s', (_name, attributes, width) => {
    expect(parseImageWidth(imageElement({ src: 'a.png', ...attributes }))).toBe(width)
  })

  test.each([
    ['missing', {}, 'center'],
    ['unknown', { 'data-alignment': 'middle' }, 'center'],
    ['right', { 'data-alignment': 'right' }, 'right'],
  ])('alignment %s', (_name, attributes, alignment) => {
    expect(parseImageAlignment(imageElement({ src: 'a.png', ...attributes }))).toBe(alignment)
  })
})

describe('note-link label', () => {
  test.each([
    ['📄 Plans', 'Plans'],
    ['📄Plans', 'Plans'],
    ['📄   Two  words', 'Two  words'],
    ['Plans', 'Plans'],
    ['Plans 📄', 'Plans 📄'],
    ['📄 ', ''],
  ])('%j', (text, label) => {
    expect(parseNoteLinkLabel(text)).toBe(label)
  })

  test('as plain text a note link is its label in double brackets', () => {
    expect(noteLinkPlainText('Plans')).toBe('[[Plans]]')
  })
})

describe('the link tooltip address', () => {
  const of = (length) => 'https://e.example/'.padEnd(length, 'x')
  test.each([
    ['49 characters', of(49), of(49)],
    ['exactly 50', of(50), of(50)],
    ['51 characters', of(51), `${of(51).slice(0, 47)}...`],
    ['a long one', of(300), `${of(300).slice(0, 47)}...`],
  ])('%s', (_name, url, shown) => {
    expect(displayUrl(url)).toBe(shown)
  })
})

describe('slash filter', () => {
  const titles = (query) => filterSlashItems(query).map((item) => item.title)
  test.each([
    ['tab', ['Table']],
    ['block', ['Blockquote', 'Code Block', 'Math Formula']],
    ['list', ['Bullet List', 'Numbered List', 'Checklist']],
    ['BLOCK', ['Blockquote', 'Code Block', 'Math Formula']],
    ['nothing like it', []],
  ])('/%s', (query, expected) => {
    expect(titles(query)).toEqual(expected)
  })

  test('the empty query keeps all fourteen in order', () => {
    expect(filterSlashItems('')).toHaveLength(14)
    expect(titles('')).toEqual(SLASH_ITEMS.map((item) => item.title))
  })
})

describe('extension list', () => {
  const NAMES = [
    'starterKit', 'placeholder', 'taskList', 'taskItem', 'link', 'underline', 'highlight', 'table', 'tableRow',
    'tableCell', 'tableHeader', 'typography', 'textAlign', 'image', 'mermaidBlock', 'mathBlock', 'mathInline',
    'slashCommands', 'dragHandle', 'findInNote', 'noteLink', 'codeSpelling',
  ]

  test('twenty-one extensions in order', () => {
    expect(noteEditorExtensions().map((extension) => extension.name)).toEqual(NAMES)
  })

  test('an editor holds each of them, and every extension of the kit, once', () => {
    const editor = new Editor({ extensions: noteEditorExtensions() })
    try {
      const names = editor.extensionManager.extensions.map((extension) => extension.name)
      const repeated = names.filter((name, index) => names.indexOf(name) !== index)
      expect(repeated).toEqual([])
      for (const name of NAMES) expect(names).toContain(name)
    } finally {
      editor.destroy()
    }
  })
})
