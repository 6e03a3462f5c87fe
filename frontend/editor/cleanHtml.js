import DOMPurify from 'dompurify'

// The note format's own attributes beyond DOMPurify's defaults; `data-*` and `style` are kept by
// the defaults already.
const FORMAT_ATTRIBUTES = ['latex', 'code', 'colwidth', 'target']

/**
 * The one inbound cleaning of note HTML, which may come from other devices, shared notes, the
 * AI agent or imports: no script, no event handler, no script address survives it.
 */
export function cleanHtml(html) {
  if (!html) return ''
  return DOMPurify.sanitize(String(html), { ADD_ATTR: FORMAT_ATTRIBUTES })
}
