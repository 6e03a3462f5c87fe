// The keys of a menu of `role="menuitem"` buttons that holds the focus while it is open: Up and
// Down go round the items, Home and End go to the ends, Escape closes it. Enter and Space press
// the focused item as on any button.

const itemsOf = (menu) => [...(menu?.querySelectorAll('[role="menuitem"]') ?? [])]

/** Focuses the first item of `menu`, or its last with `last`. */
export const focusMenuItem = (menu, last = false) => itemsOf(menu).at(last ? -1 : 0)?.focus()

function moveAmong(menu, step) {
  const items = itemsOf(menu)
  const index = items.indexOf(document.activeElement)
  items.at((index + step) % items.length)?.focus()
}

const MOVES = {
  ArrowDown: (menu) => moveAmong(menu, 1),
  ArrowUp: (menu) => moveAmong(menu, -1),
  Home: (menu) => focusMenuItem(menu),
  End: (menu) => focusMenuItem(menu, true),
}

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
  const move = MOVES[event.key]
  if (!move) return
  event.preventDefault()
  move(menu)
}
