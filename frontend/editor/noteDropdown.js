import { NOTE_LINK_ICON } from './nodes/noteLink.js'
import { createSuggestionPopup, followReference } from './suggestionPopup.js'

function span(className, text, tag = 'span') {
  const node = document.createElement(tag)
  node.className = className
  node.textContent = text
  return node
}

/** The "@" list: one renderer per editor, drawn by hand into a tippy popup. */
export function createNoteDropdown() {
  let popup = null
  let element = null
  let items = []
  let selected = 0
  let command = null

  // Labels go in as text, so a title holding markup is shown as typed.
  function draw() {
    if (!element) return
    element.replaceChildren()
    if (!items.length) {
      element.append(span('notelink-empty', 'No notes found', 'div'))
      return
    }
    items.forEach((item, index) => {
      const row = document.createElement('button')
      row.type = 'button'
      row.className = index === selected ? 'notelink-item is-selected' : 'notelink-item'
      row.dataset.index = String(index)
      row.append(span('notelink-icon', NOTE_LINK_ICON), span('notelink-label', item.label))
      element.append(row)
    })
  }

  function choose(index) {
    const item = items[index]
    if (item && command) command({ id: item.id, label: item.label })
  }

  function take(props) {
    items = props.items ?? []
    selected = 0
    command = props.command
  }

  return {
    onStart(props) {
      take(props)
      element = document.createElement('div')
      element.className = 'notelink-dropdown'
      element.addEventListener('mousedown', (event) => {
        const row = event.target instanceof Element ? event.target.closest('.notelink-item') : null
        if (!row) return
        event.preventDefault()
        choose(Number(row.dataset.index))
      })
      draw()
      if (!props.clientRect) return
      popup = createSuggestionPopup(props.clientRect, element, { arrow: false, offset: [0, 4], zIndex: 1050 })
    },
    onUpdate(props) {
      take(props)
      draw()
      followReference(popup, props.clientRect)
    },
    onKeyDown({ event }) {
      if (event.key === 'ArrowUp' || event.key === 'ArrowDown') {
        if (items.length) selected = (selected + (event.key === 'ArrowUp' ? -1 : 1) + items.length) % items.length
        draw()
        return true
      }
      if (event.key === 'Enter') {
        if (!items.length) return false
        choose(selected)
        return true
      }
      if (event.key === 'Escape') {
        popup?.hide()
        return true
      }
      return false
    },
    onExit() {
      popup?.destroy()
      popup = null
      element = null
    },
  }
}
