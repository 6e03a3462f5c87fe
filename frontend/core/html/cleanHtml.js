import DOMPurify from 'dompurify'

// The note format's own attributes beyond DOMPurify's defaults; `data-*` and `style` are kept by
// the defaults already.
const FORMAT_ATTRIBUTES = ['latex', 'code', 'colwidth', 'target']

// Sources of formulas and diagrams, on their own elements. DOMPurify drops any attribute value
// holding "-->" or "]>", which every mermaid arrow does; these values are only ever read back as
// text, never as markup, so they are set aside before its checks and put back after them.
const SOURCE_HOLDERS = {
  latex: (element) => element.hasAttribute('data-math-block') || element.hasAttribute('data-math-inline'),
  code: (element) => element.hasAttribute('data-mermaid'),
}

function heldSources(element) {
  if (element.nodeType !== 1 || (element.tagName !== 'DIV' && element.tagName !== 'SPAN')) return null
  const held = []
  for (const [name, holds] of Object.entries(SOURCE_HOLDERS)) {
    if (element.hasAttribute(name) && holds(element)) held.push([name, element.getAttribute(name)])
  }
  return held.length ? held : null
}

let purifier = null

function notePurifier() {
  if (purifier) return purifier
  purifier = DOMPurify(window)
  const setAside = new Map()
  purifier.addHook('beforeSanitizeAttributes', (element) => {
    const held = heldSources(element)
    if (!held) return
    setAside.set(element, { held, order: Array.from(element.attributes, (attribute) => attribute.name) })
    for (const [name] of held) element.removeAttribute(name)
  })
  purifier.addHook('afterSanitizeAttributes', (element) => {
    const entry = setAside.get(element)
    if (!entry) return
    setAside.delete(element)
    for (const [name, value] of entry.held) element.setAttribute(name, value)
    // Put the attributes back in their first order, so content that was clean stays byte for byte.
    const kept = Array.from(element.attributes, (attribute) => [attribute.name, attribute.value])
    const rank = (name) => (entry.order.includes(name) ? entry.order.indexOf(name) : entry.order.length)
    kept.sort((a, b) => rank(a[0]) - rank(b[0]))
    for (const [name] of kept) element.removeAttribute(name)
    for (const [name, value] of kept) element.setAttribute(name, value)
  })
  return purifier
}

/**
 * The one inbound cleaning of note HTML, which may come from other devices, shared notes, the
 * AI agent or imports: no script, no event handler, no script address survives it.
 */
export function cleanHtml(html) {
  if (!html) return ''
  return notePurifier().sanitize(String(html), { ADD_ATTR: FORMAT_ATTRIBUTES })
}
