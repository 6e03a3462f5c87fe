// The notes tree's keyboard: one Tab stop (the item last focused, else the open note's row, else
// the first item) and the keys of treeKeys.js. The items are read from the tree's DOM at each key,
// so that rows rendered on their own (memoised, or added as the list grows) need no bookkeeping.
import { treeKeyAction, typeAheadTarget } from './treeKeys.js'

const ITEM = '[role="treeitem"]'
// Letters typed within this time make one word for type-ahead.
const TYPE_AHEAD_MS = 700

// An item that opens owns its group, which follows it in the document.
const ownerOf = (element) => {
  const group = element.parentElement?.closest('[role="group"]')
  return group?.id ? document.querySelector(`[aria-owns="${CSS.escape(group.id)}"]`) : null
}

const labelOf = (element) => element.getAttribute('aria-label') ?? element.textContent.trim()

function describe(elements) {
  const index = new Map(elements.map((element, i) => [element, i]))
  return elements.map((element) => ({
    level: Number(element.getAttribute('aria-level')),
    expanded: element.hasAttribute('aria-expanded') ? element.getAttribute('aria-expanded') === 'true' : null,
    parent: index.get(ownerOf(element)) ?? null,
    label: labelOf(element),
  }))
}

/**
 * `actions` does what the keys ask: `openNote(id)`, `openTrash()`, `setOpen(element, open)`,
 * `rename(element)`, `remove(element)` and `menu(element)`; `said(text)` tells a screen reader
 * what a key changed that the engine does not pass on.
 */
export function useTreeKeys(treeElement, actions) {
  let stop = null
  let typed = ''
  let typedAt = 0

  const items = () => [...(treeElement.value?.querySelectorAll(ITEM) ?? [])]

  function setTabStop(element) {
    if (stop && stop !== element) stop.tabIndex = -1
    stop = element
    stop.tabIndex = 0
  }

  function focusItem(element) {
    setTabStop(element)
    element.focus()
  }

  /** After each render: the tree keeps exactly one Tab stop, and a focus whose row went stays in it. */
  function keepTabStop() {
    const elements = items()
    if (stop?.isConnected && elements.includes(stop)) return
    const lostFocus = stop !== null && document.activeElement === document.body
    const next = elements.find((element) => element.getAttribute('aria-current') === 'page') ?? elements[0]
    stop = null
    if (!next) return
    if (lostFocus) focusItem(next)
    else setTabStop(next)
  }

  function setOpen(element, open) {
    actions.setOpen(element, open)
    actions.said?.(`${labelOf(element)} ${open ? 'expanded' : 'collapsed'}`)
  }

  function activate(element) {
    const kind = element.dataset.treeKind
    if (kind === 'note') actions.openNote(element.dataset.noteId)
    else if (kind === 'trash') actions.openTrash()
    else setOpen(element, element.getAttribute('aria-expanded') !== 'true')
  }

  function perform(action, elements) {
    const [[name, index]] = Object.entries(action)
    const element = elements[index]
    if (name === 'focus') focusItem(element)
    else if (name === 'expand') setOpen(element, true)
    else if (name === 'collapse') setOpen(element, false)
    else if (name === 'activate') activate(element)
    else actions[name](element)
  }

  function typeAhead(event, elements, at) {
    const now = event.timeStamp
    typed = now - typedAt > TYPE_AHEAD_MS ? event.key : typed + event.key
    typedAt = now
    const target = typeAheadTarget(describe(elements), at, typed)
    if (target >= 0) focusItem(elements[target])
  }

  function onTreeKeydown(event) {
    const element = event.target
    // Keys in the rename field are the field's.
    if (!(element instanceof Element) || !element.matches(ITEM)) return
    const elements = items()
    const at = elements.indexOf(element)
    const otherModifier = event.ctrlKey || event.altKey || event.metaKey
    const action = treeKeyAction(describe(elements), at, event.key, { shift: event.shiftKey, otherModifier })
    if (action) {
      event.preventDefault()
      // Any other key ends the word being typed.
      typed = ''
      perform(action, elements)
    } else if (!otherModifier && event.key.length === 1 && event.key !== ' ') {
      event.preventDefault()
      typeAhead(event, elements, at)
    }
  }

  function onTreeFocusin(event) {
    if (!treeElement.value?.contains(event.relatedTarget)) typed = ''
    if (event.target instanceof Element && event.target.matches(ITEM)) setTabStop(event.target)
  }

  return { onTreeKeydown, onTreeFocusin, keepTabStop }
}
