// Find in the note: every match of the find bar's words marked in the editor, the current one
// apart, without touching the document. The marks are decorations, so the stored HTML never
// holds them; they follow edits and the parts of a long note as they come in.
import { Extension } from '@tiptap/core'
import { Plugin, PluginKey, TextSelection } from '@tiptap/pm/state'
import { Decoration, DecorationSet } from '@tiptap/pm/view'
import { findMatches, matchAtOrAfter } from '../core/textMatches.js'

const findKey = new PluginKey('findInNote')
// Stands for each place of an inline node that is no text (a formula, a note link, a line
// break): a word never runs across one, and an index in the block's text stays a place in it.
const OBJECT_PLACE = '\ufffc'

/** The matches of `query` in a ProseMirror document, as document positions `{ from, to }`. */
export function documentMatches(doc, query) {
  const matches = []
  if (!query) return matches
  doc.descendants((node, pos) => {
    if (!node.isTextblock) return true
    let text = ''
    node.forEach((child) => {
      text += child.isText ? child.text : OBJECT_PLACE.repeat(child.nodeSize)
    })
    for (const match of findMatches(text, query)) matches.push({ from: pos + 1 + match.from, to: pos + 1 + match.to })
    return false
  })
  return matches
}

const EMPTY = { query: '', matches: [], current: -1, decorations: DecorationSet.empty }

function findState(doc, query, current, matches = documentMatches(doc, query)) {
  if (!query) return EMPTY
  const shown = matches.length === 0 ? -1 : Math.min(Math.max(current, 0), matches.length - 1)
  const decorations = DecorationSet.create(
    doc,
    matches.map((match, index) =>
      Decoration.inline(match.from, match.to, { class: index === shown ? 'find-match find-current' : 'find-match' }),
    ),
  )
  return { query, matches, current: shown, decorations }
}

function applyTransaction(tr, value) {
  const asked = tr.getMeta(findKey)
  if (asked) {
    if (asked.clear) return EMPTY
    const matches = documentMatches(tr.doc, asked.query)
    const current = asked.current ?? matchAtOrAfter(matches, asked.from ?? 0)
    return findState(tr.doc, asked.query, current, matches)
  }
  if (!tr.docChanged || !value.query) return value
  // After an edit the current match is the one at or after where it was.
  const was = value.matches[value.current]
  const matches = documentMatches(tr.doc, value.query)
  return findState(tr.doc, value.query, matchAtOrAfter(matches, was ? tr.mapping.map(was.from) : 0), matches)
}

export const FindInNote = Extension.create({
  name: 'findInNote',
  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: findKey,
        state: { init: () => EMPTY, apply: applyTransaction },
        props: { decorations: (state) => findKey.getState(state).decorations },
      }),
    ]
  },
})

function ask(editor, meta) {
  const { view } = editor
  view.dispatch(view.state.tr.setMeta(findKey, meta).setMeta('addToHistory', false))
}

/**
 * The find bar's hold on one editor: `search(query)` marks the matches, the current one the
 * first at or after the current match or the caret; `show(index)` makes another current and
 * scrolls it into view; `select()` puts the selection on it and the focus in the editor;
 * `clear()` removes the marks. `state()` is `{ count, current }`, which follows edits and a long
 * note's later parts by itself; `onChange` hears every change of it until the returned function
 * is called.
 */
export function editorFind(editor) {
  const plugin = () => findKey.getState(editor.state)
  const state = () => ({ count: plugin().matches.length, current: plugin().current })
  function scrollToCurrent() {
    const element = editor.view.dom.querySelector('.find-current')
    element?.scrollIntoView({ block: 'center', inline: 'nearest' })
  }
  return {
    state,
    search(query) {
      const was = plugin().matches[plugin().current]
      ask(editor, { query, from: was ? was.from : editor.state.selection.from })
      scrollToCurrent()
      return state()
    },
    show(index) {
      ask(editor, { query: plugin().query, current: index })
      scrollToCurrent()
      return state()
    },
    select() {
      const match = plugin().matches[plugin().current]
      const { view } = editor
      if (match) view.dispatch(view.state.tr.setSelection(TextSelection.create(view.state.doc, match.from, match.to)))
      view.focus()
    },
    clear: () => ask(editor, { clear: true }),
    refresh: state,
    onChange(listener) {
      const heard = () => listener(state())
      editor.on('transaction', heard)
      return () => editor.off('transaction', heard)
    },
  }
}
