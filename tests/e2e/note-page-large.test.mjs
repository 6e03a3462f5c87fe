// A long note opens with its first blocks and takes the rest in the background: the editor ends
// with the same document as when the whole body goes in at once, every part is cleaned, and the
// first edit acts on the whole note, so no save ever holds a part of it.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { startTestBed } from './support/setup.mjs'
import { editor, editorHtml, openNotePage, putsTo } from './support/notePageApp.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())

const END = 'The last paragraph'
// Every kind of block, and markup whose parts a careless cut would change, repeated past the size
// at which a note comes in parts.
const BLOCKS = [
  '<h2>Heading</h2><p>text with <strong>bold</strong>, <em>italic</em> and <a href="https://example.com/">a link</a></p>',
  '<ul><li><p>one</p></li><li><p>two</p><ul><li><p>nested</p></li></ul></li></ul><ol><li><p>first</p></li></ol>',
  '<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><p>done</p></li></ul><blockquote><p>quoted</p></blockquote>',
  '<table><tbody><tr><th><p>head</p></th><th><p>col</p></th></tr><tr><td><p>a</p></td><td><p>b</p></td></tr></tbody></table>',
  '<pre><code>let a = 1 &lt;p&gt; 2</code></pre><hr><p><img src="data:image/png;base64,iVBORw0KGgo="></p>',
  '<p title="<p>not a cut</p>">attribute</p><!-- <p>not a cut</p> --><p>open paragraph<p>after it</p>',
  '<p><b>bold left open</p><p>still bold</p></b><li>stray item</li><li>another</li><p>loose</p>text at the top',
  '<p>x <span data-math-inline="" latex="a<b">a</span></p><div data-math-block="" latex="\\frac{1}{2}"></div>',
]
function longBody(size, { tail = '' } = {}) {
  let body = '<p>First</p>'
  for (let i = 0; body.length < size; i += 1) body += BLOCKS[i % BLOCKS.length].replaceAll('text', `text ${i}`)
  return `${body}${tail}<p>${END}</p>`
}

const openLong = (content) =>
  openNotePage(bed, (data, userId) => ({ note: data.makeNote(userId, { title: 'Long', content }) }), { clock: false })
const untilWhole = (page) => page.waitForFunction((end) => document.querySelector('.note-editor .ProseMirror')?.lastElementChild?.textContent === end, END)

test('a long note comes in parts and makes the same document as the whole body at once', async () => {
  const content = longBody(240 * 1024)
  const { context, page } = await openLong(content)
  try {
    await untilWhole(page)
    const inParts = await editorHtml(page)
    const atOnce = await editor(page).evaluate((element, html) => {
      element.editor.commands.setContent(html, { emitUpdate: false })
      return element.editor.getHTML()
    }, content)
    assert.equal(inParts, atOnce)
  } finally {
    await context.close()
  }
})

test('a script in a later part runs nothing and leaves nothing in the editor', async () => {
  const content = longBody(160 * 1024, { tail: '<p><img src="x" onerror="window.__ran = 1"></p><script>window.__ran = 2</script><p><a href="javascript:window.__ran = 3">bad</a></p>' })
  const { context, page } = await openLong(content)
  try {
    await untilWhole(page)
    assert.equal(await page.evaluate(() => window.__ran), undefined)
    assert.equal(await editor(page).evaluate((element) => element.querySelectorAll('[onerror], script, a[href^="javascript"]').length), 0)
  } finally {
    await context.close()
  }
})

for (const { name, keys, expected } of [
  { name: 'typing at the start at once saves the whole note with it', keys: ['Control+Home', 'x'], expected: (stored) => stored.startsWith('<p>xFirst</p>') && stored.includes(END) },
  { name: 'select all and typing at once replaces the whole note', keys: ['Control+a', 'y'], expected: (stored) => stored === '<p>y</p>' },
]) {
  test(name, async () => {
    const { made, context, page } = await openLong(longBody(160 * 1024))
    try {
      await editor(page).focus()
      for (const key of keys) await page.keyboard.press(key)
      const deadline = Date.now() + 10000
      while (putsTo(bed.service, made.note.id).length === 0 && Date.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 50))
      const [put] = putsTo(bed.service, made.note.id)
      assert.ok(put, 'a PUT after the pause')
      assert.ok(expected(put.json.content), put.json.content.slice(0, 200))
      assert.equal(bed.service.data.notes.get(made.note.id).content, put.json.content)
    } finally {
      await context.close()
    }
  })
}
