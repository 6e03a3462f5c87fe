import { Extension } from '@tiptap/core'
import { PluginKey } from '@tiptap/pm/state'
import Suggestion from '@tiptap/suggestion'
import { VueRenderer } from '@tiptap/vue-3'
import { createSuggestionPopup, followReference } from '../suggestionPopup.js'
import SlashCommandList from './SlashCommandList.vue'
import { filterSlashItems, slashAllowed } from './slashItems.js'

function renderSlashMenu() {
  let component = null
  let popup = null
  return {
    onStart(props) {
      component = new VueRenderer(SlashCommandList, { props, editor: props.editor })
      if (!props.clientRect) return
      popup = createSuggestionPopup(props.clientRect, component.element)
    },
    onUpdate(props) {
      component?.updateProps(props)
      followReference(popup, props.clientRect)
    },
    onKeyDown({ event }) {
      if (event.key === 'Escape') {
        popup?.hide()
        return true
      }
      return component?.ref?.onKeyDown(event) ?? false
    },
    onExit() {
      popup?.destroy()
      component?.destroy()
      popup = null
      component = null
    },
  }
}

export const SlashCommands = Extension.create({
  name: 'slashCommands',

  addProseMirrorPlugins() {
    return [
      Suggestion({
        editor: this.editor,
        pluginKey: new PluginKey('slashCommands'),
        char: '/',
        allow: ({ state, range }) => slashAllowed(state, range.from),
        items: ({ query }) => filterSlashItems(query),
        command: ({ editor, range, props }) => {
          editor.chain().focus().deleteRange(range).run()
          props.command(editor)
        },
        render: renderSlashMenu,
      }),
    ]
  },
})
