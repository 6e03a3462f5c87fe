// Grows a text area with its text; the style's maximum height stops it, and then it scrolls.

// The text each element was last fitted to: a component update that left the text as it was
// (a reply streaming in next to it) must not force a layout of the whole panel.
const fittedText = new WeakMap()

function fit(element) {
  fittedText.set(element, element.value)
  element.style.height = 'auto'
  const style = window.getComputedStyle(element)
  let height = element.scrollHeight
  if (style.boxSizing === 'border-box') {
    height += (Number.parseFloat(style.borderTopWidth) || 0) + (Number.parseFloat(style.borderBottomWidth) || 0)
  }
  element.style.height = `${height}px`
}

const onInput = (event) => fit(event.target)

export const autosizeTextarea = {
  mounted(element) {
    element.addEventListener('input', onInput)
    fit(element)
  },
  updated(element) {
    if (fittedText.get(element) !== element.value) fit(element)
  },
  unmounted(element) {
    element.removeEventListener('input', onInput)
  },
}
