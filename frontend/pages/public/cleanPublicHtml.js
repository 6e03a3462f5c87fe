// What a shared note may show: anyone can open its link, so its content is cleaned of active and
// form elements first. A purifier of its own, so that no other module's hooks or settings reach it.
import DOMPurify from 'dompurify'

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

let purifier = null

/** The shared note's HTML, safe to insert into the page. */
export function cleanPublicHtml(html) {
  purifier ??= DOMPurify(window)
  return purifier.sanitize(typeof html === 'string' ? html : '', { FORBID_TAGS: [...PUBLIC_FORBIDDEN_TAGS] })
}
