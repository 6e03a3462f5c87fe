// The attachments panel on the note page of the built app against the fake service: uploads one
// after another, previews from blobs of a fixed type, downloads, deletion, and replies that come
// too late.
import assert from 'node:assert/strict'
import { after, afterEach, before, test } from 'node:test'
import { signedInApp } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { startTestBed } from './support/setup.mjs'
import { onePagePdf, RED_PNG } from '../support/sampleFiles.mjs'
import { goTo } from '../support/stores.mjs'

const XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'
const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'
const HOSTILE_HTML = '<p>hi</p><script>top.__pwned = "html"</script><img src=x onerror="top.__pwned = \'img\'">'
const HOSTILE_SVG =
  '<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4" onload="top.__pwned = \'svg\'">' +
  '<script>top.__pwned = "svg script"</script><rect width="4" height="4" fill="red"/></svg>'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => bed.service.switches.clear())

const requestsSince = (mark) => bed.service.log.slice(mark).filter((entry) => entry.method !== 'OPTIONS')
const listPath = (noteId) => `/api/notes/${noteId}/attachments`

/**
 * A note of a new account with `files` ({filename, mimeType, bytes, servedAs}) attached, open on
 * its page with the attachments panel shown. Console errors are recorded.
 */
async function notePage(files = [], { title = 'With files' } = {}) {
  const account = addAccount(bed.service)
  const note = bed.service.data.makeNote(account.user.id, { title, content: '<p>Body</p>' })
  const records = files.map((file) => bed.service.data.addAttachment(note.id, file))
  const { context, page } = await signedInApp(bed, account, '/')
  const consoleErrors = []
  page.on('console', (message) => {
    if (message.type() === 'error') consoleErrors.push(message.text())
  })
  const mark = bed.service.log.length
  await goTo(page, `/notes/${note.id}`)
  await page.getByTitle('Toggle attachments panel').click()
  await page.locator('.attachment-panel').waitFor()
  // The page's count and the panel's list have both been asked, so later requests are the test's.
  await waitUntil(() => requestsSince(mark).filter((entry) => entry.method === 'GET' && entry.path === listPath(note.id)).length === 2)
  await page.waitForFunction((count) => {
    const rows = document.querySelectorAll('.attachment-row').length
    return count === 0 ? document.querySelector('.attachments-empty') !== null : rows === count
  }, records.length)
  return { account, note, records, context, page, consoleErrors }
}

const rowNames = (page) => page.locator('.attachment-row .attachment-name').allTextContents()
const badge = async (page) => (await page.getByTitle('Toggle attachments panel').textContent()).trim()

/** Drops `files` ({name, type, text}) on the upload area as one drag from the desktop. */
async function dropFiles(page, files) {
  const transfer = await page.evaluateHandle((list) => {
    const data = new DataTransfer()
    for (const { name, type, text } of list) data.items.add(new File([text], name, { type }))
    return data
  }, files)
  const area = page.locator('.upload-area')
  await area.dispatchEvent('dragenter', { dataTransfer: transfer })
  await area.dispatchEvent('dragover', { dataTransfer: transfer })
  const during = { label: (await area.locator('.upload-btn').textContent()).trim(), over: await area.evaluate((el) => el.classList.contains('drag-over')) }
  await area.dispatchEvent('drop', { dataTransfer: transfer })
  return during
}

test('three dropped files go one after another, then one list load updates rows and badge', async () => {
  const { note, context, page } = await notePage()
  try {
    bed.service.switches.when({ method: 'POST', path: listPath(note.id) }).delay(300)
    const mark = bed.service.log.length
    const during = await dropFiles(page, [
      { name: 'a.txt', type: 'text/plain', text: 'first' },
      { name: 'b.txt', type: 'text/plain', text: 'second' },
      { name: 'c.txt', type: 'text/plain', text: 'third' },
    ])
    assert.deepEqual(during, { label: 'Drop files here', over: true })
    await page.locator('.uploading-line').waitFor()
    await page.waitForFunction(() => document.querySelectorAll('.attachment-row').length === 3)

    const sent = requestsSince(mark)
    const posts = sent.filter((entry) => entry.method === 'POST')
    assert.deepEqual(posts.map((entry) => /filename="([^"]+)"/.exec(entry.body)[1]), ['a.txt', 'b.txt', 'c.txt'])
    // Each upload waited for the one before it, which the service held for 300 ms.
    for (let i = 1; i < posts.length; i += 1) assert.ok(posts[i].at - posts[i - 1].at >= 290, `${posts[i].at - posts[i - 1].at} ms apart`)
    const lists = sent.filter((entry) => entry.method === 'GET' && entry.path === listPath(note.id))
    assert.equal(lists.length, 1)
    assert.ok(lists[0].at >= posts[2].at)
    assert.deepEqual(await rowNames(page), ['a.txt', 'b.txt', 'c.txt'])
    assert.equal(await badge(page), '3')
    assert.equal(await page.locator('.attachments-count').textContent(), '3')
    assert.equal(await page.locator('.upload-btn').textContent().then((text) => text.trim()), 'Upload file')
    assert.equal(await page.locator('.uploading-line').count(), 0)
  } finally {
    await context.close()
  }
})

test('the same file picked twice in a row is uploaded twice', async () => {
  const { note, context, page } = await notePage()
  try {
    const file = { name: 'same.txt', mimeType: 'text/plain', buffer: Buffer.from('same bytes') }
    await page.locator('.upload-btn input[type=file]').setInputFiles(file)
    await page.waitForFunction(() => document.querySelectorAll('.attachment-row').length === 1)
    await page.locator('.upload-btn input[type=file]').setInputFiles(file)
    await page.waitForFunction(() => document.querySelectorAll('.attachment-row').length === 2)
    assert.deepEqual(await rowNames(page), ['same.txt', 'same.txt'])
    assert.equal(bed.service.log.filter((entry) => entry.method === 'POST' && entry.path === listPath(note.id)).length, 2)
  } finally {
    await context.close()
  }
})

test('when the second of three fails, the third is not sent and the list stays as it was', async () => {
  const { note, context, page, consoleErrors } = await notePage([{ filename: 'old.txt', mimeType: 'text/plain', bytes: 'old' }])
  try {
    // The first POST passes through untouched, the second is refused.
    bed.service.switches.when({ method: 'POST', path: listPath(note.id), times: 1 }).delay(0)
    bed.service.switches.when({ method: 'POST', path: listPath(note.id), times: 1 }).fail(413, { error: 'File too large' })
    const mark = bed.service.log.length
    await page.locator('.upload-btn input[type=file]').setInputFiles([
      { name: 'one.txt', mimeType: 'text/plain', buffer: Buffer.from('1') },
      { name: 'two.txt', mimeType: 'text/plain', buffer: Buffer.from('2') },
      { name: 'three.txt', mimeType: 'text/plain', buffer: Buffer.from('3') },
    ])
    await waitUntil(() => consoleErrors.some((text) => text.startsWith('Upload failed:')))
    await page.waitForFunction(() => document.querySelector('.uploading-line') === null)
    // Time for a third upload or a list load, had either been sent.
    await new Promise((resolve) => setTimeout(resolve, 300))
    const sent = requestsSince(mark)
    assert.deepEqual(
      sent.filter((entry) => entry.method === 'POST').map((entry) => /filename="([^"]+)"/.exec(entry.body)[1]),
      ['one.txt', 'two.txt'],
    )
    assert.equal(sent.filter((entry) => entry.method === 'GET' && entry.path === listPath(note.id)).length, 0)
    assert.deepEqual(await rowNames(page), ['old.txt'])
  } finally {
    await context.close()
  }
})

test('icons and sizes by media type, first match winning', async () => {
  const { context, page } = await notePage([
    { filename: 'budget.xlsx', mimeType: XLSX, bytes: Buffer.alloc(1023) },
    { filename: 'letter.docx', mimeType: DOCX, bytes: Buffer.alloc(1024) },
    { filename: 'big.zip', mimeType: 'application/zip', bytes: Buffer.alloc(1048576) },
    { filename: 'photo.png', mimeType: 'image/png', bytes: RED_PNG },
    { filename: 'paper.pdf', mimeType: 'application/pdf', bytes: onePagePdf() },
    { filename: 'notes.md', mimeType: 'text/markdown', bytes: '# hi' },
  ])
  try {
    const rows = await page.locator('.attachment-row').evaluateAll((elements) =>
      elements.map((row) => [
        row.querySelector('.attachment-name').textContent,
        row.querySelector('.attachment-icon').className.replace('attachment-icon', '').trim(),
        row.querySelector('.attachment-size').textContent,
      ]),
    )
    assert.deepEqual(rows, [
      ['budget.xlsx', 'pi pi-file-excel', '1023 B'],
      ['letter.docx', 'pi pi-file-word', '1.0 KB'],
      ['big.zip', 'pi pi-file', '1.0 MB'],
      ['photo.png', 'pi pi-image', `${RED_PNG.length} B`],
      ['paper.pdf', 'pi pi-file-pdf', `${onePagePdf().length} B`],
      ['notes.md', 'pi pi-file-edit', '4 B'],
    ])
    const buttons = page.locator('.attachment-row').first()
    assert.equal(await buttons.getByTitle('Download').locator('.pi-download').count(), 1)
    assert.equal(await buttons.getByTitle('Delete').locator('.pi-times').count(), 1)
    assert.equal(await page.locator('.upload-hint').textContent(), 'Max 50MB per file · or drag & drop')
  } finally {
    await context.close()
  }
})

/** What the open preview shows: its name, the kind of its body and the type of the blob it reads. */
function shownPreview(page) {
  return page.evaluate(async () => {
    const overlay = document.querySelector('body > .attachment-preview-overlay')
    if (!overlay) return null
    const body = overlay.querySelector('.preview-body > *')
    const src = body.getAttribute('src')
    const blobType = src ? (await fetch(src).then((reply) => reply.blob())).type : null
    return {
      name: overlay.querySelector('.preview-name').textContent,
      tag: body.tagName.toLowerCase(),
      blob: src?.startsWith('blob:') ?? null,
      blobType,
      text: body.tagName === 'PRE' ? body.textContent : null,
      loaded: body.tagName === 'IMG' ? body.naturalWidth > 0 : null,
    }
  })
}

const PREVIEWS = [
  {
    name: 'a PNG in an image from its own type',
    file: { filename: 'photo.png', mimeType: 'image/png', bytes: RED_PNG },
    shown: { tag: 'img', blob: true, blobType: 'image/png', text: null, loaded: true },
  },
  {
    name: 'a PDF in a frame from an "application/pdf" blob',
    file: { filename: 'paper.pdf', mimeType: 'application/pdf', bytes: onePagePdf() },
    shown: { tag: 'iframe', blob: true, blobType: 'application/pdf', text: null, loaded: null },
  },
  {
    name: 'a ".json" file as text',
    file: { filename: 'data.json', mimeType: 'application/json', bytes: '{"a": [1, 2]}' },
    shown: { tag: 'pre', blob: null, blobType: null, text: '{"a": [1, 2]}', loaded: null },
  },
  {
    name: 'a PDF record served as HTML with a script still as a PDF',
    file: { filename: 'trap.pdf', mimeType: 'application/pdf', bytes: HOSTILE_HTML, servedAs: 'text/html' },
    shown: { tag: 'iframe', blob: true, blobType: 'application/pdf', text: null, loaded: null },
  },
  {
    name: 'an HTML file as its source text',
    file: { filename: 'page.html', mimeType: 'text/html', bytes: HOSTILE_HTML },
    shown: { tag: 'pre', blob: null, blobType: null, text: HOSTILE_HTML, loaded: null },
  },
  {
    name: 'an SVG with a script as an image only',
    file: { filename: 'drawing.svg', mimeType: 'image/svg+xml', bytes: HOSTILE_SVG },
    shown: { tag: 'img', blob: true, blobType: 'image/svg+xml', text: null, loaded: true },
  },
]

for (const { name, file, shown } of PREVIEWS) {
  test(`preview: ${name}, running nothing`, async () => {
    const { context, page } = await notePage([file])
    try {
      await page.locator('.attachment-name').click()
      await page.locator('body > .attachment-preview-overlay').waitFor()
      assert.deepEqual(await shownPreview(page), { name: file.filename, ...shown })
      await new Promise((resolve) => setTimeout(resolve, 300))
      assert.equal(await page.evaluate(() => window.__pwned), undefined)
      for (const frame of page.frames()) assert.equal(await frame.evaluate(() => window.__pwned).catch(() => undefined), undefined)

      const overlay = page.locator('.attachment-preview-overlay')
      assert.equal(await overlay.getByTitle('Download').locator('.pi-download').count(), 1)
      // A click on the box keeps it; one on the overlay around it closes it and frees the blob.
      const src = await page.locator('.preview-body > *').getAttribute('src')
      await page.locator('.preview-name').click()
      assert.equal(await overlay.count(), 1)
      await overlay.click({ position: { x: 5, y: 5 } })
      assert.equal(await overlay.count(), 0)
      if (src) await assert.rejects(page.evaluate((url) => fetch(url), src))

      // Opened again, its Close button closes it too.
      await page.locator('.attachment-name').click()
      await overlay.getByTitle('Close').locator('.pi-times').click()
      assert.equal(await overlay.count(), 0)
    } finally {
      await context.close()
    }
  })
}

test('a ZIP is downloaded under its file name with its exact bytes, without a preview', async () => {
  const bytes = Buffer.from(Array.from({ length: 512 }, (_, i) => i % 256))
  const { context, page } = await notePage([{ filename: 'archive.zip', mimeType: 'application/zip', bytes }])
  try {
    const [fromName] = await Promise.all([page.waitForEvent('download'), page.locator('.attachment-name').click()])
    assert.equal(fromName.suggestedFilename(), 'archive.zip')
    assert.deepEqual(await readDownload(fromName), bytes)
    assert.equal(await page.locator('.attachment-preview-overlay').count(), 0)

    await page.locator('.attachment-row').hover()
    const [fromButton] = await Promise.all([page.waitForEvent('download'), page.locator('.attachment-row').getByTitle('Download').click()])
    assert.equal(fromButton.suggestedFilename(), 'archive.zip')
    assert.deepEqual(await readDownload(fromButton), bytes)
    assert.equal(await page.locator('a[download]').count(), 0)
  } finally {
    await context.close()
  }
})

test('a name too long for a file system is offered cut, its extension kept', async () => {
  const { context, page } = await notePage([{ filename: `${'é'.repeat(150)}.zip`, mimeType: 'application/zip', bytes: 'zip' }])
  try {
    await page.locator('.attachment-row').hover()
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('.attachment-row').getByTitle('Download').click()])
    // 2 bytes a letter: 121 of them and ".zip" make 246 bytes, which leaves room for the
    // ".download" the engine appends while the file is written.
    assert.equal(download.suggestedFilename(), `${'é'.repeat(121)}.zip`)
  } finally {
    await context.close()
  }
})

async function readDownload(download) {
  const chunks = []
  for await (const chunk of await download.createReadStream()) chunks.push(chunk)
  return Buffer.concat(chunks)
}

test('deleting at once: a refusal keeps the row, the last one deleted leaves "No attachments yet" and 0', async () => {
  const { records, context, page, consoleErrors } = await notePage([{ filename: 'only.txt', mimeType: 'text/plain', bytes: 'x' }])
  try {
    assert.equal(await badge(page), '1')
    bed.service.switches.when({ method: 'DELETE', path: `/api/attachments/${records[0].id}`, times: 1 }).fail(500)
    await page.locator('.attachment-row').hover()
    const remove = page.locator('.attachment-row').getByTitle('Delete')
    await remove.click()
    await waitUntil(() => consoleErrors.some((text) => text.startsWith('Delete failed:')))
    assert.deepEqual(await rowNames(page), ['only.txt'])

    await remove.click()
    await page.locator('.attachments-empty').waitFor()
    assert.equal(await page.locator('.attachments-empty').textContent(), 'No attachments yet')
    assert.equal(await badge(page), '')
    assert.equal(await page.locator('.attachments-count').count(), 0)
    assert.equal(bed.service.data.attachments.has(records[0].id), false)
  } finally {
    await context.close()
  }
})

async function waitUntil(check, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs
  while (!check()) {
    if (Date.now() > deadline) throw new Error('timed out')
    await new Promise((resolve) => setTimeout(resolve, 20))
  }
}

test("a late list of the note shown before is ignored: the panel shows the current note's files", async () => {
  const account = addAccount(bed.service)
  const first = bed.service.data.makeNote(account.user.id, { title: 'First', content: '<p>1</p>' })
  const second = bed.service.data.makeNote(account.user.id, { title: 'Second', content: '<p>2</p>' })
  bed.service.data.addAttachment(first.id, { filename: 'first.txt', mimeType: 'text/plain', bytes: '1' })
  bed.service.data.addAttachment(first.id, { filename: 'first-2.txt', mimeType: 'text/plain', bytes: '1' })
  bed.service.data.addAttachment(second.id, { filename: 'second.txt', mimeType: 'text/plain', bytes: '2' })
  const { context, page } = await signedInApp(bed, account, `/notes/${second.id}`)
  const go = (id) => goTo(page, `/notes/${id}`)
  try {
    await page.getByTitle('Toggle attachments panel').click()
    await page.waitForFunction(() => document.querySelectorAll('.attachment-row').length === 1)
    const held = bed.service.switches.when({ method: 'GET', path: listPath(first.id) }).hang()
    const mark = bed.service.log.length
    await go(first.id)
    // The page's count and the panel's list of the first note are both asked and held (the
    // browser's cache sends the second only after the first is answered).
    await bed.service.waitForRequest({ method: 'GET', path: listPath(first.id) }, { since: mark })
    await page.locator('.attachments-empty').waitFor()
    await go(second.id)
    await page.waitForFunction(() => document.querySelector('.attachment-name')?.textContent === 'second.txt')
    held.release()
    await bed.service.waitForRequest({ method: 'GET', path: listPath(second.id) }, { since: mark })
    await new Promise((resolve) => setTimeout(resolve, 500))
    assert.deepEqual(await rowNames(page), ['second.txt'])
    assert.equal(await badge(page), '1')
  } finally {
    await context.close()
  }
})

test('an open preview stays open when the page moves to another note, whose files the panel then lists', async () => {
  const { account, context, page } = await notePage([{ filename: 'first.txt', mimeType: 'text/plain', bytes: 'from the first note' }])
  try {
    const other = bed.service.data.makeNote(account.user.id, { title: 'Other', content: '<p>2</p>' })
    bed.service.data.addAttachment(other.id, { filename: 'other.txt', mimeType: 'text/plain', bytes: '2' })
    await page.locator('.attachment-name').click()
    await page.locator('.preview-text').waitFor()
    await page.evaluate(() => (window.__overlay = document.querySelector('.attachment-preview-overlay')))
    await goTo(page, `/notes/${other.id}`)
    await page.waitForFunction(() => document.querySelector('.attachment-name')?.textContent === 'other.txt')
    // The very same overlay: it was never taken down while the page loaded the other note.
    assert.equal(await page.evaluate(() => window.__overlay.isConnected), true)
    assert.equal(await page.locator('.preview-name').textContent(), 'first.txt')
    assert.equal(await page.locator('.preview-text').textContent(), 'from the first note')
  } finally {
    await context.close()
  }
})
