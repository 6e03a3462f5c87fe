import { Node, mergeAttributes } from '@tiptap/core'
import { Plugin, PluginKey } from '@tiptap/pm/state'
import Suggestion from '@tiptap/suggestion'

export const NOTE_LINK_ICON = '📄'

/** A note link's label from the element's text: the text without the leading icon and blanks. */
export function parseNoteLinkLabel(text) {
  return String(text ?? '').replace(/^📄\s*/u, '')
}

export const noteLinkText = (label) => `${NOTE_LINK_ICON} ${label ?? ''}`

/** A note link as plain text (a copied selection, the document's text). */
export const noteLinkPlainText = (label) => `[[${label ?? ''}]]`

export const noteLinkHref = (id) => `/notes/${id ?? ''}`

export const NoteLink = Node.create({
  name: 'noteLink',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,

  addOptions() {
    return { HTMLAttributes: {}, onNavigate: null, suggestion: {} }
  },

  addAttributes() {
    return {
      id: { default: null, parseHTML: (element) => element.getAttribute('data-note-id'), renderHTML: () => ({}) },
      label: { default: null, parseHTML: (element) => parseNoteLinkLabel(element.textContent), renderHTML: () => ({}) },
    }
  },

  parseHTML() {
    // Ahead of the link mark, which would read the same element as a web link.
    return [{ tag: 'a[data-note-link]', priority: 100 }]
  },

  renderHTML({ node, HTMLAttributes }) {
    const { id, label } = node.attrs
    const own = { 'data-note-id': id ?? '', 'data-note-link': '', href: noteLinkHref(id), class: 'note-link' }
    return ['a', mergeAttributes(this.options.HTMLAttributes, HTMLAttributes, own), noteLinkText(label)]
  },

  renderText({ node }) {
    return noteLinkPlainText(node.attrs.label)
  },

  addProseMirrorPlugins() {
    const onNavigate = () => this.options.onNavigate
    const clickPlugin = new Plugin({
      key: new PluginKey('noteLinkClick'),
      props: {
        handleDOMEvents: {
          click(view, event) {
            const link = event.target instanceof Element ? event.target.closest('a[data-note-link]') : null
            if (!link || !view.dom.contains(link)) return false
            event.preventDefault()
            const id = link.getAttribute('data-note-id')
            const navigate = onNavigate()
            if (id && navigate) navigate(id)
            return true
          },
        },
      },
    })
    return [
      clickPlugin,
      Suggestion({
        editor: this.editor,
        pluginKey: new PluginKey('noteLinkSuggestion'),
        char: '@',
        allow: ({ state, range }) => {
          const $from = state.doc.resolve(range.from)
          return $from.parent.canReplaceWith($from.index(), $from.index(), state.schema.nodes[this.name])
        },
        command: ({ editor, range, props }) => {
          editor
            .chain()
            .focus()
            .insertContentAt(range, [
              { type: this.name, attrs: { id: props.id, label: props.label } },
              { type: 'text', text: ' ' },
            ])
            .run()
        },
        ...this.options.suggestion,
      }),
    ]
  },
})
