// The note as Markdown and back: turndown for HTML to Markdown, a private marked instance for
// Markdown to the editor's HTML (its task lists included). The global marked stays untouched.
import { Marked } from 'marked'
import TurndownService from 'turndown'
import { cleanHtml } from '../core/html/cleanHtml.js'

const BLOCKS = new Set(['P', 'DIV', 'LI', 'UL', 'OL', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'PRE', 'BLOCKQUOTE', 'BR'])

// The text of a node with a line end at every block boundary, so two paragraphs stay two words.
function blockText(node) {
  if (node.nodeType === 3) return node.nodeValue
  let text = ''
  for (const child of node.childNodes) text += blockText(child)
  return BLOCKS.has(node.nodeName) ? `\n${text}\n` : text
}

// A "|" would split its row; line ends and block boundaries become one blank.
const tableCellText = (cell) =>
  blockText(cell)
    .trim()
    .replace(/\s*\n\s*/g, ' ')
    .replace(/\|/g, '\\|')

function tableMarkdown(table) {
  const rows = Array.from(table.querySelectorAll('tr'))
  const lines = []
  let separated = false
  let anyHeader = false
  for (const row of rows) {
    const cells = Array.from(row.querySelectorAll('th, td'))
    lines.push(`| ${cells.map(tableCellText).join(' | ')} |`)
    if (!separated && row.querySelector('th')) {
      lines.push(`| ${cells.map(() => '---').join(' | ')} |`)
      separated = true
      anyHeader = true
    }
  }
  if (lines.length === 0) return ''
  if (!anyHeader) {
    const count = rows[0].querySelectorAll('th, td').length
    lines.splice(1, 0, `| ${Array.from({ length: count }, () => '---').join(' | ')} |`)
  }
  return `\n\n${lines.join('\n')}\n\n`
}

const turndown = new TurndownService({ headingStyle: 'atx', codeBlockStyle: 'fenced', bulletListMarker: '-' })
turndown.addRule('taskListItem', {
  filter: (node) => node.nodeName === 'LI' && node.getAttribute('data-type') === 'taskItem',
  replacement: (content, node) => {
    const mark = node.getAttribute('data-checked') === 'true' ? '- [x]' : '- [ ]'
    // Continuation lines stay inside the item: nested lists and second paragraphs.
    return `${mark} ${content.trim().replace(/\n/g, '\n  ')}\n`
  },
})
turndown.addRule('tableCell', {
  filter: ['th', 'td'],
  replacement: (content) => ` ${content.replace(/\n/g, ' ').trim().replace(/\|/g, '\\|')} |`,
})
turndown.addRule('tableRow', {
  filter: 'tr',
  replacement: (content, node) => {
    let text = `|${content}\n`
    const parent = node.parentNode
    const first = node.querySelector('th, td')
    if (parent && ['THEAD', 'TABLE', 'TBODY'].includes(parent.nodeName) && parent.firstElementChild === node && first?.nodeName === 'TH') {
      text += `|${Array.from(node.querySelectorAll('th, td'), () => ' --- |').join('')}\n`
    }
    return text
  },
})
turndown.addRule('table', { filter: 'table', replacement: (_content, node) => tableMarkdown(node) })
turndown.addRule('tableSection', { filter: ['thead', 'tbody', 'tfoot'], replacement: (content) => content })
turndown.addRule('noteLink', {
  filter: (node) => node.nodeName === 'A' && node.hasAttribute('data-note-link'),
  replacement: (_content, node) => `[[${(node.textContent ?? '').replace(/^📄\s*/u, '')}]]`,
})

/** HTML as Markdown, by the rules above: HTML that has been through the one cleaning. */
export const htmlToMarkdown = (html) => turndown.turndown(html ?? '')

/**
 * A note's stored HTML as Markdown, for the view and the export. turndown walks DOM properties
 * that named form controls in raw note HTML stand in for (an input named "parentNode" sends it
 * round for ever), so the HTML goes through the one cleaning first, which drops such names.
 */
export const noteToMarkdown = (html) => htmlToMarkdown(cleanHtml(html))

const marked = new Marked()
marked.use({
  renderer: {
    listitem(item) {
      if (!item.task) return `<li>${this.parser.parse(item.tokens)}</li>\n`
      // The checkbox token comes first (tight list) or first in the first paragraph (loose).
      const tokens = item.tokens.filter((token) => token.type !== 'checkbox')
      const [head] = tokens
      if (head?.tokens?.[0]?.type === 'checkbox') tokens[0] = { ...head, tokens: head.tokens.slice(1) }
      const checked = item.checked ? 'true' : 'false'
      const box = `<label><input type="checkbox"${item.checked ? ' checked="checked"' : ''}><span></span></label>`
      return `<li data-type="taskItem" data-checked="${checked}">${box}<div>${this.parser.parse(tokens)}</div></li>\n`
    },
    list(token) {
      const body = token.items.map((item) => this.listitem(item)).join('')
      if (!token.ordered && token.items.some((item) => item.task)) return `<ul data-type="taskList">\n${body}</ul>\n`
      if (token.ordered) return `<ol${token.start !== 1 && token.start !== '' ? ` start="${token.start}"` : ''}>\n${body}</ol>\n`
      return `<ul>\n${body}</ul>\n`
    },
  },
})

/** Markdown as the editor's HTML. */
export const markdownToHtml = (markdown) => marked.parse(markdown ?? '', { async: false })

// Searched through every object of the block: marked's walkTokens gathers the callback's answers
// and costs far more in a long table.
const holdsHtml = (value) => {
  if (Array.isArray(value)) return value.some(holdsHtml)
  if (value === null || typeof value !== 'object') return false
  if (value.type === 'html') return true
  for (const key in value) if (holdsHtml(value[key])) return true
  return false
}

// Raw HTML is cleaned with what surrounds it: an unclosed tag in one block can take in the
// blocks after it. Top-level text renders without a tag of its own.
const standsAlone = (token) => token.type !== 'text' && !holdsHtml(token)

// The source's blocks with their inline text not lexed yet: a key only needs the inline text of
// the blocks it changed, and that is most of what lexing a long note costs. `inline(token)` lexes
// one block's inline text, as marked's whole lexing would have: inline lexing only carries state
// from one block to the next through raw HTML, and a block with raw HTML is never kept.
function lexBlocks(markdown) {
  const lexer = new marked.Lexer(marked.defaults)
  const tokens = lexer.blockTokens(String(markdown ?? '').replace(/\r\n|\r/g, '\n'), lexer.tokens)
  const queue = lexer.inlineQueue
  let position = null
  const inline = (token) => {
    // Every inline text waits in the queue with the token list it fills, somewhere in its block.
    if (!position) position = new Map(queue.map((entry, index) => [entry.tokens, index]))
    const found = []
    const visit = (value) => {
      if (Array.isArray(value)) {
        if (position.has(value)) found.push(position.get(value))
        for (const item of value) visit(item)
      } else if (value !== null && typeof value === 'object') {
        for (const key in value) visit(value[key])
      }
    }
    visit(token)
    for (const index of found.sort((a, b) => a - b)) lexer.inlineTokens(queue[index].src, queue[index].tokens)
  }
  return { tokens, inline }
}

// A table as marked writes it: its head, then its rows, each ending its own line.
const TABLE_SHAPE = /^(<table>\n<thead>\n[\s\S]*<\/thead>\n)<tbody>([\s\S]*<\/tr>\n)<\/tbody><\/table>\n$/
const ROW_END = /(?<=<\/tr>\n)/
const TABLE_OPEN = '<table><tbody>'
const TABLE_CLOSE = '</tbody></table>'
const KEPT_ROWS_LIMIT = 20000

// A long table is one block, so a key in it would clean every row. The cleaning takes each
// element on its own, so the head and the rows are cleaned apart, each row once: the rows not
// seen yet in one piece, inside a table of their own. Text and attribute values in a row hold
// no line end, so every cleaned row ends at the first "</tr>" and line end. Anything not in that
// shape is cleaned whole.
function tableCleaner(clean) {
  let kept = new Map()
  const cleanRows = (rows) => {
    const cleaned = clean(`${TABLE_OPEN}${rows.join('')}${TABLE_CLOSE}`)
    if (!cleaned.startsWith(TABLE_OPEN) || !cleaned.endsWith(TABLE_CLOSE)) return null
    const pieces = cleaned.slice(TABLE_OPEN.length, -TABLE_CLOSE.length).split(ROW_END)
    return pieces.length === rows.length ? pieces : null
  }
  return (html) => {
    const shape = TABLE_SHAPE.exec(html)
    if (!shape) return clean(html)
    const [, head, body] = shape
    const rows = body.split(ROW_END)
    let cleanedHead = kept.get(head)
    if (cleanedHead === undefined) {
      const cleaned = clean(`${head}</table>`)
      if (!cleaned.endsWith('</table>')) return clean(html)
      cleanedHead = cleaned.slice(0, -'</table>'.length)
    }
    const missing = [...new Set(rows.filter((row) => !kept.has(row)))]
    if (missing.length) {
      const pieces = cleanRows(missing)
      if (!pieces) return clean(html)
      // Rows of older versions go once there are many; this table's stay.
      if (kept.size + missing.length > KEPT_ROWS_LIMIT) kept = new Map(rows.filter((row) => kept.has(row)).map((row) => [row, kept.get(row)]))
      missing.forEach((row, index) => kept.set(row, pieces[index]))
    }
    kept.set(head, cleanedHead)
    return `${cleanedHead}<tbody>${rows.map((row) => kept.get(row)).join('')}</tbody></table>\n`
  }
}

/**
 * Markdown as the editor's HTML passed through `clean`, for a source that changes a little at a
 * time: each top-level block is rendered and cleaned once and kept by its source text, so a key
 * lexes inline and renders only the block it lands in. A source with raw HTML is rendered and
 * cleaned whole. The result is `clean(markdownToHtml(markdown))`.
 *
 * `render.prepare(markdown)` answers `step(until)`, which renders and keeps at least one more of
 * the source's blocks, goes on until `performance.now()` reaches `until`, and answers true once
 * there is nothing left to keep: done in small steps before the first key, that key renders only
 * its own block.
 */
export function createBlockRenderer(clean) {
  let kept = new Map()
  let keptLinks = ''
  const cleanTable = tableCleaner(clean)
  const renderBlock = (token) => {
    const html = marked.parser([token])
    return token.type === 'table' ? cleanTable(html) : clean(html)
  }
  // Reference links are resolved against the definitions anywhere in the source: blocks kept
  // under other definitions go.
  const keepLinks = (tokens) => {
    const links = JSON.stringify(tokens.links)
    if (links !== keptLinks) {
      kept = new Map()
      keptLinks = links
    }
    return links
  }
  const render = (markdown) => {
    const { tokens, inline } = lexBlocks(markdown)
    keepLinks(tokens)
    const used = new Map()
    let html = ''
    for (const token of tokens) {
      const key = `${token.type}\n${token.raw}`
      let block = used.get(key) ?? kept.get(key)
      if (block === undefined) {
        inline(token)
        if (!standsAlone(token)) {
          kept = new Map()
          return clean(marked.parser(marked.lexer(markdown ?? '')))
        }
        block = renderBlock(token)
      }
      used.set(key, block)
      html += block
    }
    kept = used
    return html
  }

  render.prepare = (markdown) => {
    const { tokens, inline } = lexBlocks(markdown)
    const links = keepLinks(tokens)
    let next = 0
    return (until = Infinity) => {
      // A key brought other definitions meanwhile: these blocks would render its links wrong.
      if (keptLinks !== links) return true
      while (next < tokens.length) {
        const token = tokens[next++]
        const key = `${token.type}\n${token.raw}`
        if (kept.has(key)) continue
        inline(token)
        // Raw HTML: every key renders the whole source, nothing kept would be used.
        if (!standsAlone(token)) return true
        kept.set(key, renderBlock(token))
        if (performance.now() >= until) return next >= tokens.length
      }
      return true
    }
  }
  return render
}
