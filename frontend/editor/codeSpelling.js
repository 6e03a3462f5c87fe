import { Extension } from '@tiptap/core'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import { DOMSerializer } from '@tiptap/pm/model'

// Code is no prose: the engine's spelling marks stay off code blocks and inline code. The
// attribute is set on the elements the editor shows, never on the HTML it writes, so the
// note's content stays as it was.
function withoutSpelling(rendered) {
  rendered.dom.setAttribute('spellcheck', 'false')
  return rendered
}

function codeBlockView(node) {
  let current = node
  const rendered = withoutSpelling(DOMSerializer.renderSpec(document, node.type.spec.toDOM(node)))
  return {
    dom: rendered.dom,
    contentDOM: rendered.contentDOM,
    // A new language is drawn anew, from the node's own markup.
    update(next) {
      if (!next.sameMarkup(current)) return false
      current = next
      return true
    },
  }
}

function inlineCodeView(mark, view, inline) {
  return withoutSpelling(DOMSerializer.renderSpec(document, mark.type.spec.toDOM(mark, inline)))
}

export const CodeSpelling = Extension.create({
  name: 'codeSpelling',

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('codeSpelling'),
        props: { nodeViews: { codeBlock: codeBlockView }, markViews: { code: inlineCodeView } },
      }),
    ]
  },
})
