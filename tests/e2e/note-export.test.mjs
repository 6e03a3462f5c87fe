// The note page's export in the built app, under a stopped page clock: the save dialog and the
// written file through the bridge stub, the toast, cancelled and failed saves, untrusted markup.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { exportDocument } from '../../frontend/pages/note/noteExport.js'
import { POLL, notePage as openNotePage, runFor } from './support/notePage.mjs'
import { startTestBed } from './support/setup.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => bed.service.switches.clear())

const notePage = (note, more) => openNotePage(bed, note, more)

const hostCalls = (page) =>
  page.evaluate(() => window.__bridge.calls.filter((call) => call.key.startsWith('plugin:dialog') || call.key.startsWith('plugin:fs')))

async function chooseExport(page, item) {
  await page.locator('[title="Export"]').click()
  await page.getByRole('menuitem', { name: item }).click()
}

describe('the export', () => {
  const content = '<h2>Goal</h2><ul data-type="taskList"><li data-type="taskItem" data-checked="false"><label><input type="checkbox"><span></span></label><div><p>ship</p></div></li></ul>'

  for (const [item, name, filter, text] of [
    ['Markdown (.md)', 'Plan.md', 'MD', '## Goal\n\n- [ ] ship'],
    ['HTML (.html)', 'Plan.html', 'HTML', exportDocument('Plan', content)],
  ]) {
    test(`${item} asks for ${name}, writes the file and shows where for 3 seconds`, async () => {
      const { context, page, seen } = await notePage({ content })
      try {
        const path = `/home/user/Documents/${name}`
        await page.evaluate((answer) => window.__bridge.dialogs.push(answer), path)
        await chooseExport(page, item)
        const toast = page.locator('.export-toast')
        await toast.waitFor()
        assert.equal((await toast.textContent()).trim(), `Saved to ${path}`)
        assert.equal(await toast.locator('.pi-check').count(), 1)
        assert.equal(await page.getByRole('menuitem').count(), 0)
        assert.deepEqual(await hostCalls(page), [
          { key: 'plugin:dialog|save', args: { options: { defaultPath: name, filters: [{ name: filter, extensions: [name.split('.').pop()] }] } } },
          { key: 'plugin:fs|write_text_file', args: { path, contents: text } },
        ])
        await runFor(page, 2990)
        assert.equal(await toast.count(), 1)
        await runFor(page, 10)
        assert.equal(await toast.count(), 0)
        assert.deepEqual(seen.errors, [])
      } finally {
        await context.close()
      }
    })
  }

  test('a cancelled dialog writes nothing and shows nothing', async () => {
    const { context, page, seen } = await notePage({ content })
    try {
      await page.evaluate(() => window.__bridge.dialogs.push(null))
      await chooseExport(page, 'Markdown (.md)')
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:dialog|save'), null, POLL)
      await runFor(page, 100)
      assert.deepEqual((await hostCalls(page)).map((call) => call.key), ['plugin:dialog|save'])
      assert.equal(await page.locator('.export-toast').count(), 0)
      assert.deepEqual(seen.errors, [])
    } finally {
      await context.close()
    }
  })

  test('a rejected write is said on the page, with the file and the reason, and shows no toast', async () => {
    const { context, page, seen } = await notePage({ content })
    try {
      await page.evaluate(() => {
        window.__bridge.dialogs.push('/home/user/Plan.html')
        window.__bridge.refusals['plugin:fs|write_text_file'] = 'No space left on device'
      })
      await chooseExport(page, 'HTML (.html)')
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:fs|write_text_file'), null, POLL)
      await page.locator('.export-failure').waitFor()
      assert.equal((await page.locator('.export-failure').textContent()).trim(), 'Could not save Plan.html: No space left on device')
      assert.equal(await page.locator('.export-failure').getAttribute('role'), 'alert')
      assert.equal(await page.locator('.export-toast', { hasText: 'Saved to' }).count(), 0)
      assert.equal(seen.errors.length, 1)
      assert.match(seen.errors[0], /^Save failed: No space left on device/)
      // The next export that goes through takes the line away.
      await page.evaluate(() => {
        delete window.__bridge.refusals['plugin:fs|write_text_file']
        window.__bridge.dialogs.push('/home/user/Plan.html')
      })
      await chooseExport(page, 'HTML (.html)')
      await page.locator('.export-toast', { hasText: 'Saved to /home/user/Plan.html' }).waitFor()
      assert.equal(await page.locator('.export-failure').count(), 0)
    } finally {
      await context.close()
    }
  })

  test('a stored note with script exports without it, and its file runs nothing', async () => {
    const hostile =
      '<p><img src="x" onerror="window.flag=1">kept</p><script>window.flag=2</script>' +
      '<iframe src="javascript:window.flag=3"></iframe><p><a href="javascript:window.flag=4">c</a></p>'
    const { context, page } = await notePage({ content: hostile })
    try {
      await page.evaluate(() => window.__bridge.dialogs.push('/home/user/Plan.html'))
      await chooseExport(page, 'HTML (.html)')
      await page.waitForFunction(() => '/home/user/Plan.html' in window.__bridge.files, null, POLL)
      const written = await page.evaluate(() => window.__bridge.files['/home/user/Plan.html'])
      for (const banned of ['onerror', '<script', '<iframe', 'javascript:']) assert.ok(!written.includes(banned), written)
      assert.match(written, /<img src="x">kept/)

      // The file opened as a page of its own, with a real clock: its image fails, its link is clicked.
      const reader = await bed.browser.newContext()
      try {
        const opened = await reader.newPage()
        await opened.setContent(written)
        await opened.locator('a', { hasText: 'c' }).click()
        await opened.evaluate(() => new Promise((done) => setTimeout(done, 100)))
        assert.equal(await opened.evaluate(() => window.flag), undefined)
      } finally {
        await reader.close()
      }
    } finally {
      await context.close()
    }
  })

  test('a formula, a diagram, a note link and a sized image export unchanged', async () => {
    const kept =
      '<div latex="x^2" data-math-block="" class="math-block">x^2</div>' +
      '<div code="graph TD; A--&gt;B" data-mermaid="" class="mermaid-block">graph TD; A--&gt;B</div>' +
      '<p><a data-note-id="n1" data-note-link="" href="/notes/n1" class="note-link">📄 Other</a></p>' +
      '<img src="https://notes.example/a.png" style="margin-right:auto;display:block;max-width:100%;width:240px" data-alignment="left">'
    const { context, page } = await notePage({ content: kept })
    try {
      await page.evaluate(() => window.__bridge.dialogs.push('/home/user/Plan.html'))
      await chooseExport(page, 'HTML (.html)')
      await page.waitForFunction(() => '/home/user/Plan.html' in window.__bridge.files, null, POLL)
      assert.equal(await page.evaluate(() => window.__bridge.files['/home/user/Plan.html']), exportDocument('Plan', kept))
    } finally {
      await context.close()
    }
  })
})

describe('proposed names that the file system holds', () => {
  const utf8Bytes = (text) => Buffer.byteLength(text, 'utf8')
  const EMOJI = '😀'
  // A letter and its combining mark, cut off together: a name never ends on a bare "e".
  const E_ACUTE = 'e\u0301'

  for (const { name, title, item, proposed } of [
    { name: '300 ASCII characters', title: 'a'.repeat(300), item: 'Markdown (.md)', proposed: `${'a'.repeat(252)}.md` },
    { name: '100 emoji', title: EMOJI.repeat(100), item: 'HTML (.html)', proposed: `${EMOJI.repeat(62)}.html` },
    { name: 'a title ending in a combining mark', title: `${'a'.repeat(250)}${E_ACUTE}`, item: 'Markdown (.md)', proposed: `${'a'.repeat(250)}.md` },
  ]) {
    test(`${name}: the dialog is offered a name of at most 255 bytes with its extension`, async () => {
      const { context, page } = await notePage({ title, content: '<p>long</p>' })
      try {
        await page.evaluate(() => window.__bridge.dialogs.push(null))
        await chooseExport(page, item)
        await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:dialog|save'), null, POLL)
        const [call] = await hostCalls(page)
        assert.equal(call.args.options.defaultPath, proposed)
        assert.ok(utf8Bytes(proposed) <= 255)
        assert.deepEqual(call.args.options.filters, [{ name: item.startsWith('HTML') ? 'HTML' : 'MD', extensions: [item.startsWith('HTML') ? 'html' : 'md'] }])
      } finally {
        await context.close()
      }
    })
  }
})
