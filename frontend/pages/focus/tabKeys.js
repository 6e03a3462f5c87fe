// The keys of a row of tabs that are shown by hand: Left and Right go round the tabs, Home and End
// go to the ends, and only the focus moves; Enter or Space shows the focused tab's panel as a
// click does, so that a screen-reader user hears each tab before its panel is built.
import { menuItemAfter } from './menuKeys.js'

const AS_MENU_KEY = Object.freeze({ ArrowRight: 'ArrowDown', ArrowLeft: 'ArrowUp', Home: 'Home', End: 'End' })

/** Handles a keydown in the tab list `list`. */
export function onTabListKeydown(event, list) {
  const key = AS_MENU_KEY[event.key]
  if (!key || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return
  const tabs = [...list.querySelectorAll('[role="tab"]')]
  const next = menuItemAfter(key, tabs.indexOf(document.activeElement), tabs.length)
  if (next === null) return
  event.preventDefault()
  tabs[next].focus()
}
