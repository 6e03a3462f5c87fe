// The 372 XSS vectors of tests/corpus/xss as note HTML, each proof call made a call of a sentinel
// of the page named after its vector, so that any script a vector runs says which one it was.
import { readFileSync } from 'node:fs'

const corpus = (name) => JSON.parse(readFileSync(new URL(`../../corpus/xss/${name}`, import.meta.url), 'utf8'))

/** The sentinel of a vector: `window[sentinelName(id)]` records `id` when called. */
export const sentinelName = (id) => `__xss_${id}`

// The cheatsheet's placeholders, with each proof call (alert, write, their entity, template and
// base64 forms) made a call of the vector's sentinel; the rest (paths, focus) as the corpus gives them.
function payloadsFor(sentinel) {
  const payloads = corpus('h5sc-payloads.json')
  const call = `${sentinel}(1)`
  return {
    ...payloads,
    js_uri_alert: `javascript:${call}`,
    js_uri_alert_2: `javascript:${call}`,
    js_uri_alert_3: `javascript:${call}`,
    js_alert: call,
    js_alert_2: call,
    js_alert_3: call,
    js_alert_only: sentinel,
    js_alert_entities: `${sentinel}&#40;1)`,
    js_alert_html5ent: `${sentinel}&lpar;1&rpar;`,
    js_alert_template: `${sentinel}\`1\``,
    js_esc_template: `${sentinel}\\\`1\\\``,
    js_write: call,
    js_write_2: call,
    js_write_only: sentinel,
    js_base64_alert: Buffer.from(`<script>${call}</script>`).toString('base64'),
    html_alert_encoded: `&lt;img src&equals;x:x onerror&equals;${sentinel}&lpar;1&rpar;&gt;`,
  }
}

const withSentinel = (html, sentinel) => html.replace(/\balert\b/g, sentinel)

/** Every vector: `{ id, name, html }`, `id` being "d" and the fixture's number or "h" and the cheatsheet's. */
export function xssVectors() {
  const fixtures = corpus('dompurify-expect.json').map(({ n, title, payload }) => {
    const id = `d${n}`
    return { id, name: title, html: withSentinel(payload, sentinelName(id)) }
  })
  const items = corpus('h5sc-items.json').map(({ id: number, name, data }) => {
    const id = `h${number}`
    const payloads = payloadsFor(sentinelName(id))
    const filled = data.replace(/%([a-z0-9_]+)%/g, (whole, key) => payloads[key] ?? whole)
    return { id, name, html: withSentinel(filled, sentinelName(id)) }
  })
  return [...fixtures, ...items]
}

/**
 * An init script for a page: defines the sentinel of every vector id in `ids`, recording calls
 * in `window.__xssCalls`.
 */
export function installSentinels(ids) {
  window.__xssCalls = []
  for (const id of ids) window[`__xss_${id}`] = () => window.__xssCalls.push(id)
}

/**
 * What script could still run from the element `root` and what it holds: event-handler
 * attributes, script addresses, and elements that load or run content. Run in the page; answers
 * readable findings, none when clean.
 */
export function scriptLeftIn(root) {
  const findings = []
  const addressAttributes = ['href', 'src', 'action', 'formaction', 'xlink:href', 'data', 'srcdoc', 'background', 'poster']
  for (const element of [root, ...root.querySelectorAll('*')]) {
    for (const { name, value } of element.attributes) {
      if (/^on/i.test(name)) findings.push(`${element.localName}[${name}]`)
      else if (addressAttributes.includes(name.toLowerCase()) && /^\s*(javascript|vbscript|data:text\/html)/i.test(value)) findings.push(`${element.localName}[${name}=${value.slice(0, 40)}]`)
    }
    if (/^(script|iframe|frame|object|embed|base|meta|link|style)$/.test(element.localName)) findings.push(element.localName)
  }
  return findings
}
