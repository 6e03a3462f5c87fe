// The note content format through the real editor in Chromium: a document with every row of
// the format keeps its elements and attributes through an edit and a save.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { editorFocused, editorHtml, openEditor, savedContent, typeAtEnd } from './support/editorPage.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed({ app: false, harness: true })

const TASK_BOX = '<label><input type="checkbox"><span></span></label>'
const FIXTURE = [
  '<h2 style="text-align: center">Plan</h2>',
  '<p>Some <b>bold</b>, <i>italic</i>, <del>gone</del>, <u>under</u>, <mark>marked</mark>, <code>code</code> and ' +
    '<a href="https://example.com/docs">a link</a> with <span data-math-inline="" latex="x^2" class="math-inline">x^2</span>.</p>',
  '<ol start="3"><li><p>three</p></li><li><p>four</p></li></ol>',
  '<ul><li><p>bullet</p></li></ul>',
  '<ul data-type="taskList">' +
    `<li data-type="taskItem" data-checked="true">${TASK_BOX}<div><p>done</p></div></li>` +
    `<li data-type="taskItem" data-checked="">${TASK_BOX}<div><p>empty counts as done</p></div></li>` +
    `<li data-type="taskItem" data-checked="false">${TASK_BOX}<div><p>open</p></div></li></ul>`,
  '<blockquote><p>quoted</p></blockquote>',
  '<pre class="code-block"><code class="language-js">const a = 1\n  indented</code></pre>',
  '<table><tbody><tr><th colwidth="150"><p>Head</p></th><th><p>Two</p></th></tr><tr><td colwidth="150"><p>a</p></td><td><p>b</p></td></tr></tbody></table>',
  '<div data-math-block="" latex="42" class="math-block">42</div>',
  '<img src="data:image/png;base64,iVBORw0KGgo=" alt="cat" style="margin-left:auto;display:block;max-width:100%;width:240px" data-alignment="right">',
  '<p>See <a data-note-link="" data-note-id="note-1" href="/notes/note-1" class="note-link">📄 Other note</a> here</p>',
  '<hr>',
  '<div data-mermaid="" code="graph TD\n  A-->B" class="mermaid-block">graph TD\n  A-->B</div>',
].join('')

test('every row of the format survives an edit and a save, and the HTML ends with a paragraph', async () => {
  const { account, note, context, page } = await openEditor(bed, FIXTURE)
  try {
    await page.evaluate(() => window.editorPage.editor().commands.focus(3))
    await editorFocused(page)
    await page.keyboard.type('!')
    await page.waitForFunction(() => window.editorPage.events.some((event) => event.type === 'update'))
    const html = await editorHtml(page)
    assert.ok(html.endsWith('<p></p>'), html.slice(-80))

    const facts = await page.evaluate((source) => {
      const doc = new DOMParser().parseFromString(source, 'text/html')
      const one = (selector) => doc.querySelector(selector)
      const attrs = (element) => (element ? Object.fromEntries([...element.attributes].map((a) => [a.name, a.value])) : null)
      return {
        heading: attrs(one('h2')),
        marks: ['strong', 'em', 's', 'u', 'mark', 'code'].map((tag) => one(`p ${tag}`)?.textContent),
        link: attrs(one('a[href^="https:"]')),
        inlineMath: attrs(one('span[data-math-inline]')),
        ordered: attrs(one('ol')),
        checked: [...doc.querySelectorAll('li[data-type="taskItem"]')].map((li) => [li.getAttribute('data-checked'), li.className, li.querySelector('input').hasAttribute('checked')]),
        pre: [one('pre')?.className, one('pre code')?.className, one('pre code')?.textContent],
        table: [one('th')?.getAttribute('colwidth'), doc.querySelectorAll('td').length],
        mathBlock: [attrs(one('div[data-math-block]')), one('div[data-math-block]')?.textContent],
        image: attrs(one('img')),
        noteLink: [attrs(one('a[data-note-link]')), one('a[data-note-link]')?.textContent],
        rule: doc.querySelectorAll('hr').length,
        diagram: [attrs(one('div[data-mermaid]')), one('div[data-mermaid]')?.textContent],
        lastBlocks: [...doc.body.children].slice(-2).map((element) => element.tagName),
      }
    }, html)

    assert.match(facts.heading.style, /^text-align: center;?$/)
    assert.deepEqual(facts.marks, ['bold', 'italic', 'gone', 'under', 'marked', 'code'])
    assert.deepEqual(facts.link, { target: '_blank', rel: 'noopener noreferrer nofollow', href: 'https://example.com/docs' })
    assert.deepEqual(facts.inlineMath, { latex: 'x^2', 'data-math-inline': '', class: 'math-inline' })
    assert.equal(facts.ordered.start, '3')
    assert.deepEqual(facts.checked, [
      ['true', 'task-item', true],
      ['true', 'task-item', true],
      ['false', 'task-item', false],
    ])
    assert.deepEqual(facts.pre, ['code-block', 'language-js', 'const a = 1\n  indented'])
    assert.deepEqual(facts.table, ['150', 2])
    assert.deepEqual(facts.mathBlock, [{ latex: '42', 'data-math-block': '', class: 'math-block' }, '42'])
    assert.deepEqual(facts.image, {
      src: 'data:image/png;base64,iVBORw0KGgo=',
      alt: 'cat',
      style: 'margin-left:auto;display:block;max-width:100%;width:240px',
      'data-alignment': 'right',
    })
    assert.deepEqual(facts.noteLink, [
      { 'data-note-id': 'note-1', 'data-note-link': '', href: '/notes/note-1', class: 'note-link' },
      '📄 Other note',
    ])
    assert.equal(facts.rule, 1)
    assert.deepEqual(facts.diagram, [{ code: 'graph TD\n  A-->B', 'data-mermaid': '', class: 'mermaid-block' }, 'graph TD\n  A-->B'])
    assert.deepEqual(facts.lastBlocks, ['DIV', 'P'])

    // What was saved reads back into the same document: the format is its own fixed point.
    assert.equal(await savedContent(bed, page, account, note.id), html)
    const reread = await page.evaluate((source) => {
      const editor = window.editorPage.editor()
      editor.commands.setContent(source, { emitUpdate: false })
      return editor.getHTML()
    }, html)
    assert.equal(reread, html)
    // The formula "42" stayed text in the document, not a number.
    assert.equal(await page.evaluate(() => typeof window.editorPage.editor().state.doc.content.child(8).attrs.latex), 'string')
  } finally {
    await context.close()
  }
})

// Each step runs on the document the steps before it left; after each, the HTML raised with
// `update` must be the editor's own serialisation of its document, byte for byte.
const EDITS = [
  ['typing', async (page) => {
    await caretAt(page, 'Plan', 4)
    await page.keyboard.type(' ahead')
  }, (html) => html.includes('>Plan ahead</h2>')],
  ['a split', async (page) => {
    await caretAt(page, 'Some ', 5)
    await page.keyboard.press('Enter')
  }, (html) => html.includes('<p>Some </p><p><strong>bold</strong>')],
  ['a join', (page) => page.keyboard.press('Backspace'), (html) => html.includes('<p>Some <strong>bold</strong>')],
  ['a node view change', (page) => page.evaluate(() => document.querySelectorAll('.velnor-editor input[type="checkbox"]')[2].click()), (html) => !html.includes('data-checked="false"')],
  ['a mark', async (page) => {
    await selectFrom(page, 'three', 5)
    await page.keyboard.press('Control+b')
  }, (html) => html.includes('<strong>three</strong>')],
  ['undo', (page) => page.keyboard.press('Control+z'), (html) => html.includes('<li><p>three</p></li>')],
  ['an input rule while typing', async (page) => {
    await page.evaluate(() => window.editorPage.editor().commands.focus('end'))
    await editorFocused(page)
    await page.keyboard.type('- one')
  }, (html) => html.endsWith('<ul><li><p>one</p></li></ul><p></p>')],
  ['a list item sunk into the one above', async (page) => {
    await page.keyboard.press('Enter')
    await page.keyboard.type('two')
    await page.keyboard.press('Tab')
  }, (html) => html.includes('<li><p>one</p><ul><li><p>two</p></li></ul></li>')],
  ['typing in a table cell', async (page) => {
    await caretAt(page, 'Head', 4)
    await page.keyboard.type('ing')
  }, (html) => html.includes('<p>Heading</p></th>')],
]

async function caretAt(page, text, offset) {
  await page.evaluate(({ text, offset }) => window.editorPage.editor().commands.focus(window.positionOf(text) + offset), { text, offset })
  await editorFocused(page)
}

// Selects from the first `text` to `to` characters on, or to the first text `to`.
async function selectFrom(page, text, to) {
  await page.evaluate(({ text, to }) => {
    const from = window.positionOf(text)
    const end = typeof to === 'number' ? from + to : window.positionOf(to)
    window.editorPage.editor().chain().focus().setTextSelection({ from, to: end }).run()
  }, { text, to })
  await editorFocused(page)
}

// A long note: the editor joins long runs of blocks and list items in chunks it remembers.
const filler = (count, make) => Array.from({ length: count }, (_, i) => make(i)).join('')
const LONG_NOTE =
  filler(300, (i) => `<p>Filler ${i}</p>`) + `<ul>${filler(150, (i) => `<li><p>item ${i}</p></li>`)}</ul>` + FIXTURE

// Edits that move chunk boundaries of the long note.
const CHUNK_EDITS = [
  ['typing in a block in the middle', async (page) => {
    await caretAt(page, 'Filler 150', 10)
    await page.keyboard.type('x')
  }, (html) => html.includes('<p>Filler 150x</p>')],
  ['typing in a long list', async (page) => {
    await caretAt(page, 'item 70', 7)
    await page.keyboard.type('y')
  }, (html) => html.includes('<li><p>item 70y</p></li>')],
  ['a block put in at the start', async (page) => {
    await caretAt(page, 'Filler 0', 0)
    await page.keyboard.press('Enter')
  }, (html) => html.startsWith('<p></p><p>Filler 0</p>')],
  ['a run of blocks taken out', async (page) => {
    await selectFrom(page, 'Filler 20', 'Filler 230')
    await page.keyboard.press('Delete')
  }, (html) => html.includes('<p>Filler 19</p><p>Filler 230</p>')],
]

const NOTES = [
  ['a short note', FIXTURE, EDITS],
  ['a long note', LONG_NOTE, [...CHUNK_EDITS, ...EDITS]],
]

for (const [noteName, content, edits] of NOTES) test(`the HTML raised after every kind of edit is the whole document serialised, ${noteName}`, async () => {
  const { context, page } = await openEditor(bed, content)
  try {
    await page.evaluate(() => {
      // The document position where the first text holding `text` has it.
      window.positionOf = (text) => {
        let found = null
        window.editorPage.editor().state.doc.descendants((node, pos) => {
          if (found === null && node.isText && node.text.includes(text)) found = pos + node.text.indexOf(text)
          return found === null
        })
        return found
      }
    })
    const updates = () => page.evaluate(() => window.editorPage.events.filter((event) => event.type === 'update').length)
    for (const [name, edit, applied] of edits) {
      const before = await updates()
      await edit(page)
      await page.waitForFunction((count) => window.editorPage.events.filter((event) => event.type === 'update').length > count, before)
      const { raised, serialised } = await page.evaluate(() => ({
        raised: window.editorPage.lastUpdate(),
        serialised: window.editorPage.editor().getHTML(),
      }))
      assert.ok(applied(serialised), `${name}: ${serialised}`)
      assert.equal(raised, serialised, name)
    }
  } finally {
    await context.close()
  }
})
