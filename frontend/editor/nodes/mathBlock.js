import { Node } from '@tiptap/core'
import { VueNodeViewRenderer } from '@tiptap/vue-3'
import MathBlockView from './MathBlockView.vue'

// Sources are read as the text they are: a formula "42" stays "42", never the number.
export const parseLatex = (element) => element.getAttribute('latex') ?? ''

export function renderMathBlockHtml(latex) {
  return ['div', { latex, 'data-math-block': '', class: 'math-block' }, latex]
}

export const MathBlock = Node.create({
  name: 'mathBlock',
  group: 'block',
  atom: true,
  draggable: true,

  addAttributes() {
    return { latex: { default: '', parseHTML: parseLatex, renderHTML: () => ({}) } }
  },

  parseHTML() {
    return [{ tag: 'div[data-math-block]' }]
  },

  renderHTML({ node }) {
    return renderMathBlockHtml(node.attrs.latex ?? '')
  },

  renderText({ node }) {
    return node.attrs.latex ?? ''
  },

  addNodeView() {
    return VueNodeViewRenderer(MathBlockView)
  },
})
