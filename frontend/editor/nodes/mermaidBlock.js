import { Node } from '@tiptap/core'
import { VueNodeViewRenderer } from '@tiptap/vue-3'
import { DEFAULT_DIAGRAM } from '../diagram.js'
import MermaidBlockView from './MermaidBlockView.vue'

// The source is read as the text it is, whatever it looks like.
export const parseDiagramCode = (element) => element.getAttribute('code') ?? ''

export function renderMermaidHtml(code) {
  return ['div', { code, 'data-mermaid': '', class: 'mermaid-block' }, code]
}

export const MermaidBlock = Node.create({
  name: 'mermaidBlock',
  group: 'block',
  atom: true,
  draggable: true,

  addAttributes() {
    return { code: { default: DEFAULT_DIAGRAM, parseHTML: parseDiagramCode, renderHTML: () => ({}) } }
  },

  parseHTML() {
    return [{ tag: 'div[data-mermaid]' }]
  },

  renderHTML({ node }) {
    return renderMermaidHtml(node.attrs.code ?? '')
  },

  renderText({ node }) {
    return node.attrs.code ?? ''
  },

  addNodeView() {
    return VueNodeViewRenderer(MermaidBlockView)
  },
})
