// Where a menu's arrow, Home and End keys move the focus among its items: Up and Down go round.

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
