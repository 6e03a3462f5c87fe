// Scrolling a text field to a place in its text. A field tells nowhere where a character is drawn,
// so a copy of its box and text, off screen, measures where the line with that place starts.

const COPIED = [
  'fontFamily', 'fontSize', 'fontWeight', 'fontStyle', 'lineHeight', 'letterSpacing', 'wordSpacing',
  'tabSize', 'textIndent', 'textTransform', 'paddingTop', 'paddingRight', 'paddingBottom', 'paddingLeft',
]

function lineTop(field, offset) {
  const style = getComputedStyle(field)
  const copy = document.createElement('div')
  for (const property of COPIED) copy.style[property] = style[property]
  Object.assign(copy.style, {
    position: 'absolute',
    top: '0',
    left: '-100000px',
    visibility: 'hidden',
    boxSizing: 'border-box',
    width: `${field.clientWidth}px`,
    whiteSpace: 'pre-wrap',
    overflowWrap: 'break-word',
  })
  copy.textContent = field.value.slice(0, offset)
  const marker = document.createElement('span')
  marker.textContent = '\u200b'
  copy.append(marker)
  document.body.append(copy)
  const top = marker.offsetTop
  copy.remove()
  return top
}

/** Scrolls `field`, and the page around it, so that the line holding `offset` is in view. */
export function scrollFieldTo(field, offset) {
  const top = lineTop(field, offset)
  if (field.scrollHeight > field.clientHeight) field.scrollTop = Math.max(0, top - field.clientHeight / 2)
  const box = field.getBoundingClientRect()
  const onScreen = box.top + top - field.scrollTop
  if (onScreen < 0 || onScreen > window.innerHeight) field.scrollIntoView({ block: 'center' })
}
