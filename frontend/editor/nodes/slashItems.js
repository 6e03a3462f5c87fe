import { askText } from '../prompt.js'

const run = (editor) => editor.chain().focus()

/** The slash menu's commands, in the order the menu lists them. */
export const SLASH_ITEMS = Object.freeze([
  { title: 'Heading 1', description: 'Large section heading', icon: 'H1', command: (e) => run(e).toggleHeading({ level: 1 }).run() },
  { title: 'Heading 2', description: 'Medium section heading', icon: 'H2', command: (e) => run(e).toggleHeading({ level: 2 }).run() },
  { title: 'Heading 3', description: 'Small section heading', icon: 'H3', command: (e) => run(e).toggleHeading({ level: 3 }).run() },
  { title: 'Bullet List', description: 'Unordered list', icon: '•', command: (e) => run(e).toggleBulletList().run() },
  { title: 'Numbered List', description: 'Ordered list', icon: '1.', command: (e) => run(e).toggleOrderedList().run() },
  { title: 'Checklist', description: 'Task list with checkboxes', icon: '☑', command: (e) => run(e).toggleTaskList().run() },
  { title: 'Blockquote', description: 'A block quotation', icon: '"', command: (e) => run(e).toggleBlockquote().run() },
  { title: 'Code Block', description: 'Code snippet with syntax', icon: '</>', command: (e) => run(e).toggleCodeBlock().run() },
  { title: 'Divider', description: 'Horizontal separator line', icon: '—', command: (e) => run(e).setHorizontalRule().run() },
  {
    title: 'Table',
    description: 'Insert a 3x3 table',
    icon: '▦',
    command: (e) => run(e).insertTable({ rows: 3, cols: 3, withHeaderRow: true }).run(),
  },
  {
    title: 'Image',
    description: 'Insert an image from URL',
    icon: '🖼',
    command(e) {
      const src = askText('Image URL')
      if (src) run(e).insertContent({ type: 'image', attrs: { src } }).run()
    },
  },
  {
    title: 'Math Formula',
    description: 'Block math equation (KaTeX)',
    icon: '∑',
    command: (e) => run(e).insertContent({ type: 'mathBlock', attrs: { latex: '' } }).run(),
  },
  {
    title: 'Inline Math',
    description: 'Inline math formula',
    icon: 'χ',
    command: (e) => run(e).insertContent({ type: 'mathInline', attrs: { latex: '' } }).run(),
  },
  {
    title: 'Mermaid Diagram',
    description: 'Flowchart, sequence diagram, etc.',
    icon: '◈',
    command: (e) => run(e).insertContent({ type: 'mermaidBlock', attrs: { code: '' } }).run(),
  },
])

/** The items whose title or description holds the query, case aside, in the menu's order. */
export function filterSlashItems(query, items = SLASH_ITEMS) {
  const needle = String(query ?? '').toLowerCase()
  return items.filter((item) => item.title.toLowerCase().includes(needle) || item.description.toLowerCase().includes(needle))
}

/**
 * Whether "/" at `position` may open the menu: its block sits directly in the document or is a
 * paragraph at any depth, and its text begins with "/".
 */
export function slashAllowed(state, position) {
  const $pos = state.doc.resolve(position)
  const block = $pos.parent
  const qualifies = $pos.depth === 1 || block.type.name === 'paragraph'
  return qualifies && block.textContent.startsWith('/')
}
