// The editor on its test page in Chromium against the fake service: images pasted, dropped,
// uploaded and resolved; links and their tooltip; note links; the slash menu; dragging blocks;
// the lazily loaded libraries; and note HTML that tries to run script.
import assert from 'node:assert/strict'
import { randomUUID } from 'node:crypto'
import { describe, test } from 'node:test'
import { editorFocused, editorHtml, openEditor, policyViolations, savedContent, typeAtEnd } from './support/editorPage.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed({ app: false, harness: true })

// A 2 x 2 red PNG.
const PNG_BASE64 =
  'iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAIAAAD91JpzAAAAFklEQVR4nGP4z8DAwMDAxMDAwMDAAAANHQEDasKb6QAAAABJRU5ErkJggg=='
const PNG = Buffer.from(PNG_BASE64, 'base64')

/** Dispatches a paste or drop of `files` ({name, type, base64}) and `text` on the editor. */
function sendTransfer(page, kind, files, text = '', data = {}) {
  return page.evaluate(
    ({ kind, files, text, data }) => {
      const transfer = new DataTransfer()
      for (const file of files) {
        const bytes = Uint8Array.from(atob(file.base64), (c) => c.charCodeAt(0))
        transfer.items.add(new File([bytes], file.name, { type: file.type }))
      }
      if (text) transfer.setData('text/plain', text)
      for (const [type, value] of Object.entries(data)) transfer.setData(type, value)
      const dom = window.editorPage.editor().view.dom
      if (kind === 'paste') {
        dom.focus()
        dom.dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }))
      } else {
        const rect = dom.getBoundingClientRect()
        const at = { clientX: rect.left + 10, clientY: rect.bottom - 5, bubbles: true, cancelable: true, dataTransfer: transfer }
        dom.dispatchEvent(new DragEvent('dragover', at))
        dom.dispatchEvent(new DragEvent('drop', at))
      }
    },
    { kind, files, text, data },
  )
}

const imagesIn = (page) =>
  page.evaluate(() => [...window.editorPage.editor().view.dom.querySelectorAll('img')].map((img) => ({ src: img.src, loaded: img.naturalWidth > 0 })))

function storeAttachment(noteId) {
  const id = randomUUID()
  bed.service.data.attachments.set(id, { id, noteId, filename: 'red.png', mime_type: 'image/png', size: PNG.length })
  bed.service.data.attachmentBytes.set(id, PNG)
  return id
}

describe('images', () => {
  test('a pasted image is uploaded as one multipart "file" and shown from its public address; the text beside it is not pasted', async () => {
    const { account, note, context, page } = await openEditor(bed, '<p>Start</p>')
    try {
      const uploaded = bed.service.waitForRequest({ method: 'POST', path: `/api/notes/${note.id}/attachments` })
      await sendTransfer(page, 'paste', [{ name: 'red.png', type: 'image/png', base64: PNG_BASE64 }], 'and some text')
      const request = await uploaded
      assert.match(request.headers['content-type'], /^multipart\/form-data; boundary=/)
      assert.equal(request.headers.authorization?.startsWith('Bearer '), true)
      const [attachment, ...others] = [...bed.service.data.attachments.values()].filter((entry) => entry.noteId === note.id)
      assert.deepEqual(others, [])
      assert.deepEqual([attachment.filename, attachment.mime_type], ['red.png', 'image/png'])
      assert.deepEqual(bed.service.data.attachmentBytes.get(attachment.id), PNG)

      const publicSrc = `${bed.service.url}/api/public/attachments/${attachment.id}`
      await page.waitForFunction(() => window.editorPage.events.some((event) => event.type === 'attachmentUploaded'))
      await page.waitForFunction(() => [...document.querySelectorAll('.velnor-editor img')].some((img) => img.naturalWidth > 0))
      assert.deepEqual(await imagesIn(page), [{ src: publicSrc, loaded: true }])
      const html = await savedContent(bed, page, account, note.id)
      assert.ok(html.includes(`src="${publicSrc}"`), html)
      assert.ok(!html.includes('and some text'), html)
    } finally {
      await context.close()
    }
  })

  test('an upload answered 500 embeds a data URL, logs why, and the indicator goes', async () => {
    const { note, context, page, seen } = await openEditor(bed, '<p>Start</p>')
    try {
      const hold = bed.service.when({ method: 'POST', path: `/api/notes/${note.id}/attachments` }).hang()
      await sendTransfer(page, 'paste', [{ name: 'red.png', type: 'image/png', base64: PNG_BASE64 }])
      await page.waitForSelector('.upload-indicator', { state: 'visible' })
      assert.equal(await page.textContent('.upload-indicator'), 'Uploading image…')
      hold.remove()
      bed.service.when({ method: 'POST', path: `/api/notes/${note.id}/attachments` }).fail(500)
      hold.release()
      // The held request is answered normally once released; the test's point is the second one.
      await page.waitForSelector('.upload-indicator', { state: 'detached' })
      await sendTransfer(page, 'paste', [{ name: 'red.png', type: 'image/png', base64: PNG_BASE64 }])
      await page.waitForFunction(() => [...document.querySelectorAll('.velnor-editor img')].some((img) => img.src.startsWith('data:image/png;base64,')))
      await page.waitForSelector('.upload-indicator', { state: 'detached' })
      assert.ok(seen.consoleErrors.some((line) => line.startsWith('Image upload failed, falling back to base64:')), seen.consoleErrors.join('\n'))
    } finally {
      await context.close()
    }
  })

  test('a dropped PDF inserts nothing, not even its name, and uploads nothing; a note dragged from the sidebar is swallowed', async () => {
    const { context, page } = await openEditor(bed, '<p>Start</p>')
    try {
      const before = await editorHtml(page)
      const mark = bed.service.log.length
      await sendTransfer(page, 'drop', [{ name: 'report.pdf', type: 'application/pdf', base64: 'JVBERi0xLjQK' }])
      await sendTransfer(page, 'drop', [], 'Dragged note', { 'application/x-velnor-note': 'note-9' })
      await page.waitForTimeout(200)
      assert.equal(await editorHtml(page), before)
      assert.deepEqual(bed.service.log.slice(mark).filter((entry) => entry.path.includes('attachments')), [])
    } finally {
      await context.close()
    }
  })

  test('a failing public attachment address is shown from the signed-in copy; an outside address is never resolved', async () => {
    // Port 9 (discard) answers nothing, so the outside image fails to load.
    const outside = `http://127.0.0.1:9/images/${randomUUID()}.png`
    const { context, page, note } = await openEditor(bed, '')
    try {
      const id = storeAttachment(note.id)
      const publicSrc = `${bed.service.url}/api/public/attachments/${id}`
      bed.service.when({ method: 'GET', path: `/api/public/attachments/${id}` }).fail(500)
      const mark = bed.service.log.length
      await page.evaluate((html) => window.editorPage.setContent(html), `<img src="${publicSrc}"><img src="${outside}"><p></p>`)
      await page.waitForFunction(() => [...document.querySelectorAll('.velnor-editor img')].some((img) => img.src.startsWith('blob:') && img.naturalWidth > 0))
      await page.waitForTimeout(300)
      const images = await imagesIn(page)
      assert.equal(images.length, 2)
      assert.match(images[0].src, /^blob:/)
      assert.deepEqual(images[1], { src: outside, loaded: false })
      const fetched = bed.service.log.slice(mark).filter((entry) => entry.method === 'GET' && entry.path.startsWith('/api/attachments/'))
      assert.deepEqual(fetched.map((entry) => entry.path), [`/api/attachments/${id}`])
      const html = await editorHtml(page)
      assert.ok(html.includes(`src="${publicSrc}"`), html)
    } finally {
      await context.close()
    }
  })

  test('dragging the resize handle 500px to the left gives the width 100', async () => {
    const { context, page } = await openEditor(bed, `<p>Above</p><img src="data:image/png;base64,${PNG_BASE64}" style="margin-left:auto;margin-right:auto;display:block;max-width:100%;width:240px" data-alignment="center"><p>Below</p>`)
    try {
      await page.click('.velnor-editor img')
      const handle = await page.waitForSelector('.image-resize-handle')
      const box = await handle.boundingBox()
      await page.mouse.move(box.x + 6, box.y + 6)
      await page.mouse.down()
      await page.mouse.move(box.x + 6 - 250, box.y + 6, { steps: 3 })
      await page.mouse.move(box.x + 6 - 500, box.y + 6, { steps: 3 })
      await page.mouse.up()
      // Released: further moves change nothing.
      await page.mouse.move(box.x + 200, box.y + 6, { steps: 2 })
      const html = await editorHtml(page)
      assert.ok(html.includes('width:100px"'), html)
    } finally {
      await context.close()
    }
  })
})

describe('links', () => {
  test('a click on a web link is handled by the editor; "Edit link" refuses a javascript: address', async () => {
    const href = 'https://example.com/a/long/address/that/runs/on/and/on/for/more/than/fifty'
    const { context, page, seen } = await openEditor(bed, `<p>Read <a href="${href}">the docs</a> now</p>`, { prompts: ['javascript:alert(1)'] })
    try {
      await page.evaluate(() => {
        window.__clicks = []
        document.body.addEventListener('click', (event) => window.__clicks.push(event.defaultPrevented))
      })
      await page.click('.velnor-editor a')
      assert.deepEqual(await page.evaluate(() => window.__clicks), [true])
      await page.waitForSelector('.link-tooltip')
      assert.equal(await page.textContent('.tooltip-url'), `${href.slice(0, 47)}...`)
      assert.equal(await page.getAttribute('.tooltip-url', 'title'), href)

      const before = await editorHtml(page)
      await page.dispatchEvent('.link-tooltip [title="Edit link"]', 'mousedown')
      assert.deepEqual(seen.dialogs, [{ type: 'prompt', message: 'URL', value: href }])
      assert.equal(await editorHtml(page), before)
      assert.equal(await page.evaluate(() => document.querySelectorAll('a[href^="javascript:"]').length), 0)
    } finally {
      await context.close()
    }
  })

  test('Ctrl+click opens a web link in a new window and selects no block; a plain click only shows its tooltip; Ctrl+click on a note link opens the note', async () => {
    const href = 'https://example.com/docs'
    const content = `<p>Read <a href="${href}">the docs</a> and <a data-note-link="" data-note-id="n-9" href="/notes/n-9" class="note-link">📄 Nine</a></p>`
    const { context, page } = await openEditor(bed, content)
    try {
      await page.evaluate(() => {
        window.__opened = []
        window.open = (...args) => {
          window.__opened.push(args)
          return null
        }
      })
      const opened = () => page.evaluate(() => window.__opened)
      const navigations = () => page.evaluate(() => window.editorPage.events.filter((event) => event.type === 'navigateNote'))

      await page.click('.velnor-editor a[href^="https:"]')
      await page.waitForSelector('.link-tooltip [title="Open link"]')
      assert.deepEqual(await opened(), [], 'a plain click opens nothing')
      const before = await editorHtml(page)

      await page.click('.velnor-editor a[href^="https:"]', { modifiers: ['ControlOrMeta'] })
      assert.deepEqual(await opened(), [[href, '_blank', 'noopener']])
      assert.equal(await page.evaluate(() => window.editorPage.editor().state.selection.node?.type.name ?? 'text'), 'text')
      assert.equal(await editorHtml(page), before)

      await page.click('.velnor-editor a.note-link', { modifiers: ['ControlOrMeta'] })
      assert.deepEqual(await navigations(), [{ type: 'navigateNote', id: 'n-9' }])
      assert.equal((await opened()).length, 1)
      assert.equal(context.pages().length, 1)
    } finally {
      await context.close()
    }
  })

  test('the host echoing the raised HTML keeps the undo history; content set back to an earlier text replaces the document', async () => {
    const { context, page } = await openEditor(bed, '<p>One</p>')
    try {
      const state = await page.evaluate(async () => {
        const editor = window.editorPage.editor()
        editor.chain().focus('end').insertContent(' two').run()
        const raised = editor.getHTML()
        window.editorPage.setContent(raised)
        await new Promise((resolve) => setTimeout(resolve, 50))
        const caret = editor.state.selection.from
        editor.commands.undo()
        const undone = editor.getHTML()
        await new Promise((resolve) => setTimeout(resolve, 50))
        window.editorPage.setContent('<p>One two</p>')
        await new Promise((resolve) => setTimeout(resolve, 50))
        return { raised, caret, undone, after: editor.getHTML() }
      })
      assert.equal(state.raised, '<p>One two</p>')
      assert.equal(state.caret, 8)
      assert.equal(state.undone, '<p>One</p>')
      assert.equal(state.after, '<p>One two</p>')
    } finally {
      await context.close()
    }
  })
})

describe('note links', () => {
  function addNotes(account, titles) {
    return titles.map((title) => bed.service.data.makeNote(account.user.id, { title, type: 'note' }))
  }

  test('a bare "@" lists the first ten notes without a search; a title with markup is shown and inserted as typed', async () => {
    const opened = await openEditor(bed, '<p></p>', { title: '' })
    const { account, context, page } = opened
    try {
      bed.service.data.makeNote(account.user.id, { title: 'A notebook', type: 'folder' })
      addNotes(account, ['<b>&', ...Array.from({ length: 11 }, (_, i) => `Note ${i + 1}`)])
      const mark = bed.service.log.length
      await typeAtEnd(page, '@')
      const listed = await bed.service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since: mark })
      assert.deepEqual(listed.query, { all: 'true' })
      await page.waitForSelector('.notelink-item')
      const labels = await page.$$eval('.notelink-label', (spans) => spans.map((span) => span.textContent))
      assert.equal(labels.length, 10)
      assert.deepEqual(labels.slice(0, 2), ['Untitled', '<b>&'])
      assert.equal(await page.$$eval('.notelink-dropdown b', (found) => found.length), 0)

      await page.keyboard.press('ArrowUp')
      assert.equal(await page.textContent('.notelink-item.is-selected .notelink-label'), labels[9])
      await page.keyboard.press('ArrowDown')
      await page.keyboard.press('ArrowDown')
      await page.keyboard.press('Enter')
      await page.keyboard.type('x')
      const html = await editorHtml(page)
      assert.match(html, /<a data-note-id="[^"]+" data-note-link="" href="\/notes\/[^"]+" class="note-link">📄 &lt;b&gt;&amp;<\/a> x<\/p>/)
      const text = await page.evaluate(() => window.editorPage.editor().getText())
      assert.equal(text, '[[<b>&]] x')
    } finally {
      await context.close()
    }
  })

  test('"@" while the service fails shows "No notes found"; a click on a note link navigates', async () => {
    const { context, page } = await openEditor(bed, '<p>See <a data-note-link="" data-note-id="n-7" href="/notes/n-7" class="note-link">📄 Seven</a></p>')
    try {
      bed.service.when({ method: 'GET', path: '/api/notes' }).fail(500)
      await typeAtEnd(page, ' @')
      await page.waitForSelector('.notelink-empty')
      assert.equal(await page.textContent('.notelink-dropdown'), 'No notes found')
      await page.keyboard.press('Escape')
      await page.waitForSelector('.notelink-dropdown', { state: 'detached' })

      await page.click('.velnor-editor a.note-link')
      const events = await page.evaluate(() => window.editorPage.events.filter((event) => event.type === 'navigateNote'))
      assert.deepEqual(events, [{ type: 'navigateNote', id: 'n-7' }])
      await page.hover('.velnor-editor a.note-link')
      await page.waitForSelector('.tooltip-open-note')
      await page.dispatchEvent('.link-tooltip [title="Open in new tab"]', 'mousedown')
      assert.equal(await page.evaluate(() => window.editorPage.events.filter((event) => event.type === 'navigateNote').length), 2)
      assert.equal(context.pages().length, 1)
    } finally {
      await context.close()
    }
  })
})

describe('slash menu and blocks', () => {
  test('an empty document invites typing in its first paragraph until the first character', async () => {
    const { context, page } = await openEditor(bed, '')
    try {
      await page.evaluate(() => window.editorPage.focusEditor())
      const shown = (text) =>
        page.waitForFunction(
          (expected) => (document.querySelector('.velnor-editor p.is-editor-empty:first-child')?.getAttribute('data-placeholder') ?? null) === expected,
          text,
        )
      await shown('Start writing... (type / for commands)')
      await editorFocused(page)
      await page.keyboard.type('a')
      await shown(null)
      assert.equal(await editorHtml(page), '<p>a</p>')
    } finally {
      await context.close()
    }
  })


  test('"/tab" lists only Table and Enter inserts a 3x3 table; "/" inside a sentence opens nothing', async () => {
    const { context, page } = await openEditor(bed, '<p>Intro</p><p></p>')
    try {
      await typeAtEnd(page, '/tab')
      await page.waitForSelector('.slash-item')
      assert.deepEqual(await page.$$eval('.slash-title', (spans) => spans.map((span) => span.textContent)), ['Table'])
      await page.keyboard.press('Enter')
      const shape = await page.evaluate(() => {
        const table = window.editorPage.editor().view.dom.querySelector('table')
        return { rows: table.querySelectorAll('tr').length, headers: table.querySelectorAll('th').length, cells: table.querySelectorAll('td').length }
      })
      assert.deepEqual(shape, { rows: 3, headers: 3, cells: 6 })
      assert.equal(await page.evaluate(() => window.editorPage.editor().getText().includes('/tab')), false)

      await page.evaluate(() => window.editorPage.editor().commands.focus(6))
      await page.keyboard.type(' a/b')
      await page.waitForTimeout(100)
      assert.equal(await page.$$eval('.slash-menu', (menus) => menus.length), 0)
    } finally {
      await context.close()
    }
  })

  test('block 1 dragged by its handle below the middle of block 3 lands after it, selected', async () => {
    const { context, page } = await openEditor(bed, '<p>one</p><p>two</p><p>three</p>')
    try {
      const first = await page.$('.velnor-editor > p:nth-child(1)')
      const box = await first.boundingBox()
      await page.mouse.move(box.x + 5, box.y + box.height / 2)
      const handle = await (await page.waitForSelector('[data-drag-handle]', { state: 'visible' })).boundingBox()
      const third = await page.locator('.velnor-editor > p:nth-child(3)').boundingBox()
      await page.mouse.move(handle.x + 10, handle.y + 12)
      await page.mouse.down()
      await page.mouse.move(third.x + 10, third.y + third.height * 0.8, { steps: 5 })
      await page.mouse.up()
      await page.waitForFunction(() => window.editorPage.editor().getHTML() !== '<p>one</p><p>two</p><p>three</p>')
      assert.equal(await editorHtml(page), '<p>two</p><p>three</p><p>one</p>')
      assert.equal(await page.evaluate(() => window.editorPage.editor().state.selection.node?.textContent), 'one')
    } finally {
      await context.close()
    }
  })
})

describe('libraries on first use', () => {
  const libraryRequests = (seen) => seen.requests.filter((url) => /katex|mermaid/i.test(url.split('/').pop()))

  test('a note without formulas or diagrams loads neither library; a formula loads KaTeX only; both run under the page policy', async () => {
    const plain = await openEditor(bed, '<p>Just <strong>text</strong></p><ul><li><p>and a list</p></li></ul>', { policy: true })
    try {
      await plain.page.waitForTimeout(300)
      assert.deepEqual(libraryRequests(plain.seen), [])
    } finally {
      await plain.context.close()
    }
    const formula = await openEditor(bed, '<div data-math-block="" latex="42" class="math-block">42</div><p></p>', { policy: true })
    try {
      await formula.page.waitForSelector('.formula-rendered .katex')
      const loaded = libraryRequests(formula.seen)
      assert.ok(loaded.some((url) => /katex/i.test(url)), loaded.join('\n'))
      assert.ok(!loaded.some((url) => /mermaid/i.test(url)), loaded.join('\n'))
      assert.deepEqual(await policyViolations(formula.page), [])
      await formula.page.evaluate(() =>
        window.editorPage.setContent('<div data-mermaid="" code="sequenceDiagram\n  A->>B: hi" class="mermaid-block"></div><p></p>'),
      )
      await formula.page.waitForSelector('.diagram-drawing svg')
      assert.ok(libraryRequests(formula.seen).some((url) => /mermaid/i.test(url)))
      assert.deepEqual(await policyViolations(formula.page), [])
    } finally {
      await formula.context.close()
    }
  })
})

describe('note HTML that tries to run script', () => {
  const PAYLOADS = [
    ['a script element', '<p>a</p><script>window.__pwned = 1; alert(1)</script>'],
    ['an image with onerror', '<p>a</p><img src="x" onerror="window.__pwned = 1; alert(1)">'],
    ['a javascript: link', '<p><a href="javascript:window.__pwned = 1">click me</a></p>'],
    ['\\href in a formula', '<div data-math-block="" latex="\\href{javascript:window.__pwned=1}{x}" class="math-block"></div><p></p>'],
    [
      'a diagram with a click callback and markup in a label',
      '<div data-mermaid="" class="mermaid-block" code="graph TD\n  A[&quot;&lt;img src=x onerror=window.__pwned=1&gt;&quot;]--&gt;B\n  click A call alert(1)\n  click B href &quot;javascript:window.__pwned=1&quot;"></div><p></p>',
    ],
    ['a note-link id holding quotes', '<p><a data-note-link="" data-note-id="x&quot; onmouseover=&quot;window.__pwned=1" href="/notes/x" class="note-link">📄 t</a></p>'],
  ]

  for (const [name, html] of PAYLOADS) {
    test(name, async () => {
      const { context, page, seen } = await openEditor(bed, html)
      try {
        await page.waitForTimeout(400)
        await page.waitForFunction(() => !document.querySelector('.diagram-preview') || document.querySelector('.diagram-drawing, .diagram-note'))
        for (const selector of ['.velnor-editor a', '.velnor-editor img', '.diagram-drawing svg g.node', '.formula-rendered']) {
          for (const element of await page.$$(selector)) await element.click({ force: true }).catch(() => {})
        }
        await page.waitForTimeout(200)
        const found = await page.evaluate(() => {
          const onAttributes = []
          const scriptHrefs = []
          for (const element of document.querySelectorAll('*')) {
            for (const attribute of element.attributes) {
              if (/^on/i.test(attribute.name)) onAttributes.push(`${element.tagName} ${attribute.name}`)
              if (/href$/i.test(attribute.name) && /^\s*javascript:/i.test(attribute.value)) scriptHrefs.push(element.tagName)
            }
          }
          return { onAttributes, scriptHrefs, pwned: window.__pwned, scripts: document.querySelectorAll('.editor-wrap script').length }
        })
        assert.deepEqual(found, { onAttributes: [], scriptHrefs: [], pwned: undefined, scripts: 0 })
        assert.deepEqual(seen.dialogs, [])
      } finally {
        await context.close()
      }
    })
  }
})
