import tippy from 'tippy.js'

// The utility's rectangle may be missing for a moment (the decoration not drawn yet).
const referenceRect = (clientRect) => () => clientRect?.() ?? new DOMRect()

/** A popup for a suggestion list, on the document body under the trigger, shown by us only. */
export function createSuggestionPopup(clientRect, content, options = {}) {
  // Given one element, tippy answers one instance (not an array).
  return tippy(document.body, {
    getReferenceClientRect: referenceRect(clientRect),
    appendTo: () => document.body,
    content,
    showOnCreate: true,
    interactive: true,
    trigger: 'manual',
    placement: 'bottom-start',
    ...options,
  })
}

export function followReference(popup, clientRect) {
  if (popup && clientRect) popup.setProps({ getReferenceClientRect: referenceRect(clientRect) })
}
