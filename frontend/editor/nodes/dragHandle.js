import { Extension } from '@tiptap/core'
import { NodeSelection, Plugin, PluginKey } from '@tiptap/pm/state'

const HIDE_DELAY_MS = 200
const GRIP_SVG =
  '<svg width="14" height="14" viewBox="0 0 16 16" fill="currentColor" aria-hidden="true">' +
  [5, 11].flatMap((x) => [3, 8, 13].map((y) => `<circle cx="${x}" cy="${y}" r="1.5"/>`)).join('') +
  '</svg>'

const HANDLE_STYLE = [
  'position:fixed',
  'display:none',
  'width:20px',
  'height:24px',
  'align-items:center',
  'justify-content:center',
  'cursor:grab',
  'color:var(--text-placeholder)',
  'border-radius:4px',
  'z-index:50',
  'user-select:none',
  'transition:color .1s,background .1s',
].join(';')

/**
 * The top-level block at a vertical position: among the blocks whose box, widened by 4px above
 * and below, holds it, the one whose centre is nearest (the earlier on a tie). `boxes` holds
 * {top, bottom} per block in document order.
 */
export function blockIndexAt(boxes, y) {
  let best = -1
  let bestDistance = Infinity
  boxes.forEach((box, index) => {
    if (!box || y < box.top - 4 || y > box.bottom + 4) return
    const distance = Math.abs((box.top + box.bottom) / 2 - y)
    if (distance < bestDistance) {
      best = index
      bestDistance = distance
    }
  })
  return best
}

/** Top-level blocks with their positions and DOM elements. */
function topLevelBlocks(view) {
  const blocks = []
  view.state.doc.forEach((node, offset) => {
    const dom = view.nodeDOM(offset)
    blocks.push({ node, pos: offset, dom: dom instanceof HTMLElement ? dom : null })
  })
  return blocks
}

/**
 * Where a dragged top-level block goes for a drop at document position `pos` with the pointer
 * at height `y`: `pos` itself between blocks, else before or after the block holding it.
 */
export function dropTarget(view, pos, y) {
  const $pos = view.state.doc.resolve(pos)
  if ($pos.depth === 0) return pos
  const start = $pos.before(1)
  const block = view.state.doc.nodeAt(start)
  const dom = view.nodeDOM(start)
  if (!(dom instanceof HTMLElement)) return start
  const rect = dom.getBoundingClientRect()
  return y < rect.top + rect.height / 2 ? start : start + block.nodeSize
}

class DragHandleController {
  constructor(view) {
    this.view = view
    this.handle = null
    this.hovered = null
    this.overHandle = false
    this.dragging = false
    this.source = null
    this.hideTimer = null
  }

  element() {
    if (this.handle) return this.handle
    const handle = document.createElement('div')
    handle.setAttribute('draggable', 'true')
    handle.setAttribute('data-drag-handle', '')
    handle.contentEditable = 'false'
    handle.style.cssText = HANDLE_STYLE
    handle.innerHTML = GRIP_SVG
    handle.addEventListener('mouseenter', () => {
      this.overHandle = true
      this.cancelHide()
      handle.style.color = 'var(--text-secondary)'
      handle.style.background = 'var(--border-subtle)'
    })
    handle.addEventListener('mouseleave', () => {
      this.overHandle = false
      handle.style.color = 'var(--text-placeholder)'
      handle.style.background = 'transparent'
      if (!this.dragging) this.scheduleHide()
    })
    handle.addEventListener('dragstart', (event) => this.onDragStart(event))
    handle.addEventListener('dragend', () => {
      this.dragging = false
      this.source = null
      this.scheduleHide()
    })
    document.body.appendChild(handle)
    this.handle = handle
    return handle
  }

  show(block) {
    this.hovered = block
    const rect = block.dom.getBoundingClientRect()
    const handle = this.element()
    handle.style.top = `${rect.top}px`
    handle.style.left = `${rect.left - 28}px`
    handle.style.display = 'flex'
  }

  cancelHide() {
    clearTimeout(this.hideTimer)
    this.hideTimer = null
  }

  scheduleHide() {
    this.cancelHide()
    this.hideTimer = setTimeout(() => {
      this.hideTimer = null
      if (this.overHandle || this.dragging) return
      if (this.handle) this.handle.style.display = 'none'
      this.hovered = null
    }, HIDE_DELAY_MS)
  }

  onMouseMove(event) {
    if (!this.view.editable || this.dragging) return
    const blocks = topLevelBlocks(this.view).filter((block) => block.dom)
    const boxes = blocks.map((block) => block.dom.getBoundingClientRect())
    const index = blockIndexAt(boxes, event.clientY)
    if (index >= 0) {
      this.cancelHide()
      this.show(blocks[index])
    } else {
      this.scheduleHide()
    }
  }

  onDragStart(event) {
    const block = this.hovered
    if (!block) return
    this.dragging = true
    this.source = { pos: block.pos, size: block.node.nodeSize }
    const { view } = this
    view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, block.pos)))
    event.dataTransfer.clearData()
    event.dataTransfer.setData('text/plain', '')
    event.dataTransfer.effectAllowed = 'move'
    event.dataTransfer.setDragImage(block.dom, 0, 0)
    view.dragging = { slice: view.state.selection.content(), move: true }
  }

  onDrop(event) {
    event.preventDefault()
    const source = this.source
    this.dragging = false
    this.source = null
    if (this.handle) this.handle.style.display = 'none'
    this.hovered = null
    const { view } = this
    view.dragging = null
    const { doc } = view.state
    const node = source && doc.nodeAt(source.pos)
    if (!node || node.nodeSize !== source.size) return
    const at = view.posAtCoords({ left: event.clientX, top: event.clientY })
    if (!at) return
    const target = dropTarget(view, at.pos, event.clientY)
    if (target >= source.pos && target <= source.pos + source.size) return
    const tr = view.state.tr.delete(source.pos, source.pos + source.size)
    const insertAt = tr.mapping.map(target)
    tr.insert(insertAt, node)
    tr.setSelection(NodeSelection.create(tr.doc, insertAt))
    view.dispatch(tr.scrollIntoView())
  }

  destroy() {
    this.cancelHide()
    this.handle?.remove()
    this.handle = null
  }
}

const dragHandleKey = new PluginKey('dragHandle')

export const DragHandle = Extension.create({
  name: 'dragHandle',

  addProseMirrorPlugins() {
    let controller = null
    return [
      new Plugin({
        key: dragHandleKey,
        view(view) {
          controller = new DragHandleController(view)
          return {
            update(updated) {
              controller.view = updated
            },
            destroy() {
              controller.destroy()
              controller = null
            },
          }
        },
        props: {
          handleDOMEvents: {
            mousemove(_view, event) {
              controller?.onMouseMove(event)
              return false
            },
            mouseleave() {
              if (controller && !controller.dragging) controller.scheduleHide()
              return false
            },
            dragover(_view, event) {
              if (!controller?.dragging) return false
              event.preventDefault()
              if (event.dataTransfer) event.dataTransfer.dropEffect = 'move'
              return true
            },
            drop(_view, event) {
              if (!controller?.dragging) return false
              controller.onDrop(event)
              return true
            },
          },
        },
      }),
    ]
  },
})
