import { Editor } from '@tiptap/core'
import { afterEach, expect, test } from 'vitest'
import { noteEditorExtensions } from '../../frontend/editor/useNoteEditor.js'

let editor = null
afterEach(() => {
  editor?.destroy()
  editor = null
})

const CONTENT =
  '<p>Teh prose</p><pre class="code-block"><code class="language-js">cnost x</code></pre><p>an <code>inlnie</code> word</p>'

test.each([
  ['a code block', 'pre', 'false'],
  ['inline code', 'p code', 'false'],
  ['a paragraph', 'p', null],
])('%s is shown with the spellcheck attribute %s', (_name, selector, spelling) => {
  const element = document.createElement('div')
  editor = new Editor({ element, content: CONTENT, extensions: noteEditorExtensions() })
  expect(element.querySelector(selector).getAttribute('spellcheck')).toBe(spelling)
})

test('the HTML the editor writes carries no spelling attribute, and a new language redraws the block', () => {
  const element = document.createElement('div')
  editor = new Editor({ element, content: CONTENT, extensions: noteEditorExtensions() })
  expect(editor.getHTML()).toBe(CONTENT)
  editor.commands.setTextSelection(15)
  editor.commands.updateAttributes('codeBlock', { language: 'python' })
  expect(element.querySelector('pre code').className).toBe('language-python')
  expect(element.querySelector('pre').getAttribute('spellcheck')).toBe('false')
  expect(editor.getHTML()).toContain('<pre class="code-block"><code class="language-python">cnost x</code></pre>')
})
