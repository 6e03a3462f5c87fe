// The one way AI text becomes HTML: Markdown's own elements, every plain text escaped, raw HTML
// shown as text, images as their alternative text, and links only to web and mail addresses,
// opened outside the application.
import { Marked } from 'marked'
import { escapeHtml } from './escapeHtml.js'

const ATTRIBUTE_ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;' }
const escapeAttribute = (text) => String(text).replace(/[&<>"]/g, (char) => ATTRIBUTE_ENTITIES[char])

const ALLOWED_LINK = /^(https?|mailto):/i

const converter = new Marked({ gfm: true, breaks: true })
converter.use({
  renderer: {
    link({ href, title, tokens }) {
      const inner = this.parser.parseInline(tokens)
      const address = String(href ?? '').trim()
      if (!ALLOWED_LINK.test(address)) return inner
      const titled = title ? ` title="${escapeAttribute(title)}"` : ''
      return `<a href="${escapeAttribute(address)}"${titled} target="_blank" rel="noopener noreferrer nofollow">${inner}</a>`
    },
    image({ text }) {
      return escapeHtml(text)
    },
    html({ text }) {
      return escapeHtml(text)
    },
    // The default trusts text that follows a raw <script> or <pre> tag; nothing here is trusted.
    text(token) {
      return token.tokens ? this.parser.parseInline(token.tokens) : escapeHtml(token.text)
    },
  },
})

// The converter's patterns are compiled on first use; doing that while the assistant loads keeps
// it off the moment a long answer ends.
converter.parse('Warm **up**\n\n- [a](https://example.com) `b`\n\n> c', { async: false })

/** The HTML of an AI text; an absent text converts as the empty text. */
export function renderAiMarkdown(text) {
  return converter.parse(typeof text === 'string' ? text : '', { async: false })
}
