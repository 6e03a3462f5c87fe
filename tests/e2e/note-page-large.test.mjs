// A long note opens with its first blocks and takes the rest in the background: the editor ends
// with the same document as when the whole body goes in at once, every part is cleaned, an edit
// acts at once on what is in, and no save ever holds a part of the note.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { goTo } from '../support/stores.mjs'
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
function longBody(size, { tail = '', blocks = BLOCKS } = {}) {
  let body = '<p>First</p>'
  for (let i = 0; body.length < size; i += 1) body += blocks[i % blocks.length].replaceAll('text', `text ${i}`)
  return `${body}${tail}<p>${END}</p>`
}

const openLong = (content, options = {}) =>
  openNotePage(bed, (data, userId) => ({ note: data.makeNote(userId, { title: 'Long', content }) }), { clock: false, ...options })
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

// The typing tests stop the page's clock, so the rest of the note comes in only as a test moves
// it: a key typed as the note shows always comes before the rest. Their bodies hold no formatting
// left open, which would leave the rest of the note nowhere to cut.
const TYPED_SIZE = 200 * 1024
const typedBody = (size) => longBody(size, { blocks: BLOCKS.filter((block) => !block.includes('left open')) })
// Only paragraphs: a block added after the last one in is a paragraph of the top level.
const plainBody = (size) => longBody(0, { tail: '<p>plain</p>'.repeat(size / 12) })
const openTyped = (content) => openLong(content, { clock: true })
// Lets the rest of the note come in and the pause before a save pass.
const loadAndPause = (page) => page.clock.runFor(5000)

// The editor's HTML of `content` taken at once, in the page's editor, which it replaces (raising no update).
const atOnce = (page, content) =>
  editor(page).evaluate((element, html) => {
    element.editor.commands.setContent(html, { emitUpdate: false })
    return element.editor.getHTML()
  }, content)
// Whether a top-level block of the editor reads `text`, and whether all of the note is in.
const shownNow = (page, text) =>
  editor(page).evaluate((element, [typed, end]) => ({ typed: [...element.children].some((child) => child.textContent === typed), whole: element.lastElementChild.textContent === end }), [text, END])
// The content of the next PUT to the note from log position `since`.
async function nextPut(id, since) {
  await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${id}` }, { since, timeoutMs: 20000 })
  return putsTo(bed.service, id, since)[0].json.content
}

for (const { name, body, place, keys, shown, expected } of [
  {
    name: 'at the start',
    body: typedBody,
    place: (page) => page.keyboard.press('Control+Home'),
    keys: ['x'],
    shown: 'xFirst',
    expected: (whole) => whole.replace('<p>First</p>', '<p>xFirst</p>'),
  },
  {
    name: 'after the last block in',
    body: plainBody,
    // Where the blocks in so far end: the new block belongs there, before the blocks still to come.
    place: (page) => editor(page).evaluate((element) => (element.editor.commands.focus('end'), element.editor.getHTML().length)),
    keys: ['Enter', 'z'],
    shown: 'z',
    expected: (whole, at) => `${whole.slice(0, at)}<p>z</p>${whole.slice(at)}`,
  },
]) {
  test(`a key typed ${name} as the note shows acts at once, and the save is the whole note with it in its place`, async () => {
    const content = body(TYPED_SIZE)
    const { made, context, page } = await openTyped(content)
    try {
      const since = bed.service.log.length
      await editor(page).focus()
      const at = await place(page)
      for (const key of keys) await page.keyboard.press(key)
      assert.deepEqual(await shownNow(page, shown), { typed: true, whole: false })
      await loadAndPause(page)
      const saved = await nextPut(made.note.id, since)
      assert.equal(bed.service.data.notes.get(made.note.id).content, saved)
      assert.equal(await editorHtml(page), saved)
      assert.equal(saved, expected(await atOnce(page, content), at))
    } finally {
      await context.close()
    }
  })
}

for (const { name, selectAll, key, expected } of [
  { name: 'typing', selectAll: (page) => page.keyboard.press('Control+a'), key: 'y', expected: '<p>y</p>' },
  { name: 'Delete', selectAll: (page) => page.keyboard.press('Control+a'), key: 'Delete', expected: '<p></p>' },
  // As the context menu's Select All does it.
  { name: 'Delete, selected by the browser', selectAll: (page) => page.evaluate(() => document.execCommand('selectAll')), key: 'Delete', expected: '<p></p>' },
]) {
  test(`select all and ${name} as the note shows replace the whole note, and nothing of it comes back`, async () => {
    const { made, context, page } = await openTyped(typedBody(TYPED_SIZE))
    try {
      let since = bed.service.log.length
      await editor(page).focus()
      await selectAll(page)
      await page.keyboard.press(key)
      await loadAndPause(page)
      assert.equal(await nextPut(made.note.id, since), expected)
      assert.equal(await editorHtml(page), expected)
      since = bed.service.log.length
      await page.keyboard.press('w')
      await loadAndPause(page)
      assert.equal(await nextPut(made.note.id, since), expected.replace('</p>', 'w</p>'))
    } finally {
      await context.close()
    }
  })
}

for (const { name, leave } of [
  { name: 'switching to another note', leave: (page, made) => goTo(page, `/notes/${made.other.id}`) },
  { name: 'a reload', leave: (page) => page.reload() },
]) {
  test(`a key typed as the note shows, then ${name} before all of it is in, saves the whole note with the key`, async () => {
    const content = typedBody(TYPED_SIZE)
    const { made, context, page } = await openNotePage(bed, (data, userId) => ({
      note: data.makeNote(userId, { title: 'Long', content }),
      other: data.makeNote(userId, { title: 'Other', content: '<p>other</p>' }),
    }))
    try {
      const since = bed.service.log.length
      await editor(page).focus()
      await page.keyboard.press('Control+Home')
      await page.keyboard.press('x')
      assert.equal((await shownNow(page, 'xFirst')).whole, false)
      await leave(page, made)
      const saved = await nextPut(made.note.id, since)
      assert.equal(bed.service.data.notes.get(made.note.id).content, saved)
      await goTo(page, `/notes/${made.note.id}`)
      // The note comes back after the service answers, in real time; the stopped clock runs on
      // until all of it is in.
      await page.waitForFunction(() => document.querySelector('.note-editor .ProseMirror')?.firstElementChild?.textContent === 'xFirst')
      for (let runs = 0; !(await shownNow(page, 'xFirst')).whole; runs += 1) {
        assert.ok(runs < 20, 'the rest of the note never came in')
        await loadAndPause(page)
      }
      assert.equal(saved, (await atOnce(page, content)).replace('<p>First</p>', '<p>xFirst</p>'))
    } finally {
      await context.close()
    }
  })
}

test('a key typed as the note shows is undone after all of it is in, and the note is saved as it was', async () => {
  const content = typedBody(TYPED_SIZE)
  const { made, context, page } = await openTyped(content)
  try {
    await editor(page).focus()
    await page.keyboard.press('Control+Home')
    await page.keyboard.press('x')
    assert.equal((await shownNow(page, 'xFirst')).whole, false)
    await page.clock.runFor(100)
    await untilWhole(page)
    const since = bed.service.log.length
    await page.keyboard.press('Control+z')
    const undone = await editorHtml(page)
    assert.ok(undone.startsWith('<p>First</p>') && undone.endsWith(`<p>${END}</p>`), undone.slice(0, 200))
    await loadAndPause(page)
    assert.equal(await nextPut(made.note.id, since), undone)
    assert.equal(undone, await atOnce(page, content))
  } finally {
    await context.close()
  }
})
