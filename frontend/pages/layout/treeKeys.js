// What a key does in the notes tree. The tree is described as its shown items in document order,
// each with its level (1 at the top), whether it is open (true or false for an item that opens,
// null for one that does not) and the index of the item it belongs to (null at the top); the
// answer names the item to act on. The rows themselves stay free of key handling.

/** @typedef {{ level: number, expanded: boolean | null, parent: number | null, label: string }} TreeItem */

const MOVES = {
  ArrowDown: (items, at) => (at + 1 < items.length ? { focus: at + 1 } : null),
  ArrowUp: (items, at) => (at > 0 ? { focus: at - 1 } : null),
  Home: () => ({ focus: 0 }),
  End: (items) => ({ focus: items.length - 1 }),
  ArrowRight: (items, at) => {
    const item = items[at]
    if (item.expanded === false) return { expand: at }
    if (item.expanded === true && items[at + 1]?.parent === at) return { focus: at + 1 }
    return null
  },
  ArrowLeft: (items, at) => {
    const item = items[at]
    if (item.expanded === true) return { collapse: at }
    return item.parent === null ? null : { focus: item.parent }
  },
  Enter: (items, at) => ({ activate: at }),
  ' ': (items, at) => ({ activate: at }),
  F2: (items, at) => ({ rename: at }),
  Delete: (items, at) => ({ remove: at }),
  ContextMenu: (items, at) => ({ menu: at }),
}

/**
 * What `key` does on item `at` of `items`: `{ focus | expand | collapse | activate | rename | remove
 * | menu: index }`, or null for a key the tree leaves alone. `shift` is Shift held (Shift+F10 opens
 * the row's menu); keys with Ctrl, Alt or Meta are never the tree's.
 */
export function treeKeyAction(items, at, key, { shift = false, otherModifier = false } = {}) {
  if (otherModifier || at < 0 || at >= items.length) return null
  if (shift) return key === 'F10' ? { menu: at } : null
  return MOVES[key]?.(items, at) ?? null
}

/**
 * The item that type-ahead lands on: the first after `at` (round to the top) whose label starts
 * with `typed`, case and accents aside; from the item itself when the same letter is typed again,
 * so that repeated letters step through the items of that letter. -1 when none does.
 */
export function typeAheadTarget(items, at, typed) {
  const wanted = fold(typed)
  if (!wanted) return -1
  // One letter, or one letter again and again, moves on; more letters refine the item in focus.
  const repeated = [...wanted].every((letter) => letter === wanted[0])
  const prefix = repeated ? wanted[0] : wanted
  const start = repeated ? at + 1 : at
  for (let step = 0; step < items.length; step++) {
    const index = (start + step) % items.length
    if (fold(items[index].label).startsWith(prefix)) return index
  }
  return -1
}

const fold = (text) =>
  String(text ?? '')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLocaleLowerCase()
    .trimStart()
