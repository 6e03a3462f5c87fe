import { Node } from '@tiptap/core'
import { VueNodeViewRenderer } from '@tiptap/vue-3'
import MathInlineView from './MathInlineView.vue'
import { parseLatex } from './mathBlock.js'

export function renderMathInlineHtml(latex) {
  return ['span', { latex, 'data-math-inline': '', class: 'math-inline' }, latex]
}

export const MathInline = Node.create({
  name: 'mathInline',
  group: 'inline',
  inline: true,
  atom: true,

  addAttributes() {
    return { latex: { default: '', parseHTML: parseLatex, renderHTML: () => ({}) } }
  },

  parseHTML() {
    return [{ tag: 'span[data-math-inline]' }]
  },

  renderHTML({ node }) {
    return renderMathInlineHtml(node.attrs.latex ?? '')
  },

  renderText({ node }) {
    return node.attrs.latex ?? ''
  },

  addNodeView() {
    return VueNodeViewRenderer(MathInlineView)
  },
})
