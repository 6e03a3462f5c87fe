// Ctrl+click (Cmd+click) on a link opens it; a plain click only puts the caret in it, where its
// tooltip shows.

/** True for a click with Ctrl (or Cmd) alone, of the main button. */
export const isOpeningClick = (event) => event.button === 0 && (event.ctrlKey || event.metaKey) && !event.altKey && !event.shiftKey

/** The link element the event's target lies in, or null. */
export const linkOf = (target) => (target instanceof Element ? target.closest('a[href]') : null)

/** Opens an address in a new window, which the program hands to the system's opener. */
export const openAddress = (url) => window.open(url, '_blank', 'noopener')
