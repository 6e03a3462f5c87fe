// The keys of a menu of `role="menuitem"` buttons that holds the focus while it is open: Up and
// Down go round the items, Home and End go to the ends, Escape closes it. Enter and Space press
// the focused item as on any button.

/** The index of the item that `key` moves to from `index` among `count` items; null for another key. */
export function menuItemAfter(key, index, count) {
  if (count === 0) return null
  switch (key) {
    case 'ArrowDown':
      return (index + 1 + count) % count
    case 'ArrowUp':
      return (index - 1 + count) % count
    case 'Home':
      return 0
    case 'End':
      return count - 1
    default:
      return null
  }
}

const itemsOf = (menu) => [...(menu?.querySelectorAll('[role="menuitem"]') ?? [])]

/** Focuses the first item of `menu`, or its last with `last`. */
export const focusMenuItem = (menu, last = false) => itemsOf(menu).at(last ? -1 : 0)?.focus()

/**
 * Handles a keydown in `menu`; `close({ tab })` closes it on Escape or Tab (with `tab` true, and
 * the Tab left to go on from where the focus is put back).
 */
export function onMenuKeydown(event, menu, close) {
  if (event.key === 'Tab') return close({ tab: true })
  if (event.key === 'Escape') {
    event.preventDefault()
    event.stopPropagation()
    return close({ tab: false })
  }
  const items = itemsOf(menu)
  const next = menuItemAfter(event.key, items.indexOf(document.activeElement), items.length)
  if (next === null) return
  event.preventDefault()
  items[next].focus()
}
