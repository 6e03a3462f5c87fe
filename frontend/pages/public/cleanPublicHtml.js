// What a shared note may show: anyone can open its link, so its content is cleaned of active and
// form elements first. A purifier of its own, so that no other module's hooks or settings reach it.
import DOMPurify from 'dompurify'
import { afterNextPaint } from '../../core/afterPaint.js'

export const PUBLIC_FORBIDDEN_TAGS = Object.freeze([
  'style',
  'iframe',
  'object',
  'embed',
  'base',
  'link',
  'meta',
  'form',
  'input',
  'button',
  'textarea',
  'select',
  'option',
])

// Top-level nodes cleaned and shown at once: more than a screen of a usual note. The rest follow
// once that start is painted, a batch after each frame, the batches growing so that a long note
// paints its start without waiting for its end and is whole soon after.
const FIRST_BATCH = 60
const LARGEST_BATCH = 1000

let purifier = null

/**
 * Fills `box` with the note's HTML, cleaned. The markup is parsed once in an inert document (no
 * script runs and nothing loads there) and cleaned batch by batch as nodes, which also spares
 * serialising the cleaned markup and parsing it again. Answers a function that stops the filling.
 */
export function showPublicContent(box, html) {
  purifier ??= DOMPurify(window)
  const source = new DOMParser().parseFromString(typeof html === 'string' ? html : '', 'text/html').body
  let cancel = () => {}
  const fill = (count) => {
    const holder = source.ownerDocument.createElement('div')
    while (holder.childNodes.length < count && source.firstChild) holder.append(source.firstChild)
    const cleaned = purifier.sanitize(holder, {
      FORBID_TAGS: [...PUBLIC_FORBIDDEN_TAGS],
      RETURN_DOM_FRAGMENT: true,
    })
    const root = cleaned.firstChild
    if (root) box.append(...root.childNodes)
    if (source.firstChild) cancel = afterNextPaint(() => fill(Math.min(count * 2, LARGEST_BATCH)))
  }
  box.replaceChildren()
  fill(FIRST_BATCH)
  return () => cancel()
}
