// The note page's Markdown view and export in the built app against the fake service, under a
// stopped page clock: what typing in the view saves, what switching it on and off leaves alone,
// the save dialog and the written file through the bridge stub, and untrusted markup.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { exportDocument } from '../../frontend/pages/note/noteExport.js'
import { addAccount, preparedPage, withStores } from './support/session.mjs'
import { startTestBed } from './support/setup.mjs'
import { sessionStorageFor } from './support/syncApp.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => bed.service.switches.clear())

const HOSTILE_MARKDOWN = [
  '<img src=x onerror="window.flag=1">',
  '<script>window.flag=2</script>',
  '<iframe src="javascript:window.flag=3"></iframe>',
  '[c](javascript:window.flag=4)',
].join('\n\n')

const puts = (noteId, since) =>
  bed.service.log.slice(since).filter((entry) => entry.method === 'PUT' && entry.path === `/api/notes/${noteId}`)

/** A signed-in app page with its clock stopped, showing a new note; `more` adds other notes. */
async function notePage(note, more = []) {
  const account = addAccount(bed.service)
  const made = bed.service.data.makeNote(account.user.id, { title: 'Plan', content: '', ...note })
  const others = more.map((fields) => bed.service.data.makeNote(account.user.id, fields))
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  const seen = { errors: [] }
  page.on('console', (message) => {
    if (message.type() === 'error') seen.errors.push(message.text())
  })
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
  await page.goto(`${bed.appUrl}/notes/${made.id}`)
  await page.locator('.velnor-editor').waitFor()
  return { account, note: made, others, context, page, seen }
}

const toggle = (page) => page.locator('[title="Toggle Markdown source"]').click()
const sourceField = (page) => page.getByPlaceholder('Write markdown here...')

async function switchOn(page) {
  await toggle(page)
  await sourceField(page).waitFor()
  await page.waitForFunction(() => !document.querySelector('textarea[placeholder="Write markdown here..."]').readOnly, null, POLL)
}

/** Lets the clock run `ms` and the page answer what came due. */
async function runFor(page, ms) {
  await page.clock.runFor(ms)
  await new Promise((done) => setTimeout(done, 50))
}

// The page's own animation frames wait for the stopped clock, so conditions are polled.
const POLL = { polling: 20 }

async function waitForPuts(noteId, since, count) {
  for (let tries = 0; tries < 200 && puts(noteId, since).length < count; tries += 1) await new Promise((done) => setTimeout(done, 10))
  return puts(noteId, since)
}

describe('the Markdown view', () => {
  test('"- [ ] new" typed in the view is saved once, about a second later, as a task item', async () => {
    const { note, context, page } = await notePage({ content: '<p>start</p>' })
    try {
      await switchOn(page)
      assert.equal(await sourceField(page).inputValue(), 'start')
      const since = bed.service.log.length
      await sourceField(page).fill('')
      await sourceField(page).pressSequentially('- [ ] new')
      // The source is parsed in the frame after the keys, the save follows a second later.
      await runFor(page, 990)
      assert.deepEqual(puts(note.id, since), [])
      await runFor(page, 50)
      const [put, ...more] = await waitForPuts(note.id, since, 1)
      assert.match(put.json.content, /^<ul data-type="taskList">\s*<li data-type="taskItem" data-checked="false">.*new.*<\/li>\s*<\/ul>\s*$/s)
      await runFor(page, 3000)
      assert.deepEqual(more.concat(puts(note.id, since).slice(1)), [])
    } finally {
      await context.close()
    }
  })

  test('switching on and off without an edit sends nothing and keeps a formula', async () => {
    const content = '<div latex="x^2" data-math-block="" class="math-block">x^2</div><p>text</p>'
    const { account, note, context, page } = await notePage({ content })
    try {
      const since = bed.service.log.length
      await switchOn(page)
      assert.equal(await sourceField(page).inputValue(), 'x^2\n\ntext')
      await toggle(page)
      await page.locator('.velnor-editor .formula-rendered').waitFor()
      await runFor(page, 3000)
      assert.deepEqual(puts(note.id, since), [])
      assert.equal(bed.service.notesOf(account.email).find((entry) => entry.id === note.id).content, content)
    } finally {
      await context.close()
    }
  })

  test('another note opened while the view is on shows as Markdown', async () => {
    const { others, context, page } = await notePage({ content: '<p>first</p>' }, [
      { title: 'Second', content: '<h2>Second</h2><ul data-type="taskList"><li data-type="taskItem" data-checked="true"><label><input type="checkbox" checked="checked"><span></span></label><div><p>done</p></div></li></ul>' },
    ])
    try {
      await switchOn(page)
      await withStores(page, ({ router }, id) => router.push(`/notes/${id}`), others[0].id)
      await page.waitForFunction(() => document.querySelector('textarea[placeholder="Write markdown here..."]')?.value === '## Second\n\n- [x] done', null, POLL)
    } finally {
      await context.close()
    }
  })

  test('keys typed just before another note opens are saved to the note they were typed in', async () => {
    const { note, others, context, page } = await notePage({ content: '<p>first</p>' }, [{ title: 'Second', content: '<p>second</p>' }])
    try {
      await switchOn(page)
      const since = bed.service.log.length
      await sourceField(page).pressSequentially(' typed')
      await withStores(page, ({ router }, id) => router.push(`/notes/${id}`), others[0].id)
      await page.waitForFunction(() => document.querySelector('textarea[placeholder="Write markdown here..."]')?.value === 'second', null, POLL)
      await runFor(page, 3000)
      const [put] = await waitForPuts(note.id, since, 1)
      assert.equal(put.json.content, '<p>first typed</p>\n')
      assert.deepEqual(puts(others[0].id, since), [])
    } finally {
      await context.close()
    }
  })

  test('markup typed in the view is saved without handlers, scripts, frames or script addresses', async () => {
    const { note, context, page } = await notePage({ content: '' })
    try {
      await switchOn(page)
      const since = bed.service.log.length
      await sourceField(page).fill(HOSTILE_MARKDOWN)
      await runFor(page, 1100)
      const [put] = await waitForPuts(note.id, since, 1)
      const saved = put.json.content
      assert.match(saved, /<img src="x">/)
      assert.match(saved, />c<\/a>/)
      for (const banned of ['onerror', '<script', '<iframe', 'javascript:']) assert.ok(!saved.includes(banned), saved)
      assert.equal(await page.evaluate(() => window.flag), undefined)
    } finally {
      await context.close()
    }
  })
})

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

  test('a rejected write is logged and shows no toast', async () => {
    const { context, page, seen } = await notePage({ content })
    try {
      await page.evaluate(() => {
        window.__bridge.dialogs.push('/home/user/Plan.html')
        window.__bridge.refusals['plugin:fs|write_text_file'] = 'No space left on device'
      })
      await chooseExport(page, 'HTML (.html)')
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:fs|write_text_file'), null, POLL)
      await runFor(page, 100)
      assert.equal(await page.locator('.export-toast').count(), 0)
      assert.equal(seen.errors.length, 1)
      assert.match(seen.errors[0], /^Save failed: No space left on device/)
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
