// Grows a text area with its text; the style's maximum height stops it, and then it scrolls.

function fit(element) {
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
    fit(element)
  },
  unmounted(element) {
    element.removeEventListener('input', onInput)
  },
}
