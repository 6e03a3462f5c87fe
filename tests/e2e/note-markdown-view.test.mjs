// The note page's Markdown view in the built app against the fake service, under a stopped page
// clock: what typing in the view saves, what switching it on and off leaves alone, another note
// opened in it, and untrusted markup typed into it.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { goTo, readStorageJson } from '../support/stores.mjs'
import { POLL, notePage as openNotePage, runFor } from './support/notePage.mjs'
import { startTestBed } from './support/setup.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => bed.service.switches.clear())

const notePage = (note, more) => openNotePage(bed, note, more)

const HOSTILE_MARKDOWN = [
  '<img src=x onerror="window.flag=1">',
  '<script>window.flag=2</script>',
  '<iframe src="javascript:window.flag=3"></iframe>',
  '[c](javascript:window.flag=4)',
].join('\n\n')

const puts = (noteId, since) =>
  bed.service.log.slice(since).filter((entry) => entry.method === 'PUT' && entry.path === `/api/notes/${noteId}`)

const toggle = (page) => page.locator('[title="Toggle Markdown source"]').click()
const sourceField = (page) => page.getByPlaceholder('Write markdown here...')

async function switchOn(page) {
  await toggle(page)
  await sourceField(page).waitFor()
  await page.waitForFunction(() => !document.querySelector('textarea[placeholder="Write markdown here..."]').readOnly, null, POLL)
}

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
      await goTo(page, `/notes/${others[0].id}`)
      await page.waitForFunction(() => document.querySelector('textarea[placeholder="Write markdown here..."]')?.value === '## Second\n\n- [x] done', null, POLL)
    } finally {
      await context.close()
    }
  })

  test('the editor shows what was typed in the view, and another note opened in it, once the view is off', async () => {
    const { others, context, page } = await notePage({ content: '<p>first</p>' }, [{ title: 'Second', content: '<p>second</p>' }])
    try {
      await switchOn(page)
      await sourceField(page).pressSequentially(' typed')
      await toggle(page)
      await page.locator('.velnor-editor p', { hasText: 'first typed' }).waitFor()
      await switchOn(page)
      await goTo(page, `/notes/${others[0].id}`)
      await page.waitForFunction(() => document.querySelector('textarea[placeholder="Write markdown here..."]')?.value === 'second', null, POLL)
      await toggle(page)
      await page.waitForFunction(() => document.querySelector('.velnor-editor')?.textContent === 'second', null, POLL)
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
      await goTo(page, `/notes/${others[0].id}`)
      await page.waitForFunction(() => document.querySelector('textarea[placeholder="Write markdown here..."]')?.value === 'second', null, POLL)
      await runFor(page, 3000)
      const [put] = await waitForPuts(note.id, since, 1)
      assert.equal(put.json.content, '<p>first typed</p>\n')
      assert.deepEqual(puts(others[0].id, since), [])
    } finally {
      await context.close()
    }
  })

  test('keys typed right after switching on are parsed and kept when the page goes before their frame', async () => {
    const { note, context, page } = await notePage({ content: '<p>first</p>' })
    try {
      await switchOn(page)
      // The clock stands still: neither the blocks' preparation nor the parse after the frame ran.
      await sourceField(page).pressSequentially(' typed')
      await page.evaluate(() => window.dispatchEvent(new PageTransitionEvent('pagehide')))
      const kept = await readStorageJson(page, cachedNoteKey(note.id))
      assert.equal(kept.content, '<p>first typed</p>\n')
      const queue = await readStorageJson(page, StorageKeys.offlineMutations)
      assert.deepEqual(queue.map((entry) => [entry.action, entry.noteId]), [['update', note.id]])
    } finally {
      await context.close()
    }
  })

  test('keys typed right after switching on are in the export chosen at once, and saved once after it', async () => {
    const { note, context, page } = await notePage({ content: '<p>first</p>' })
    try {
      await switchOn(page)
      const since = bed.service.log.length
      // The clock stands still: the blocks are not prepared and the keys not parsed yet.
      await sourceField(page).pressSequentially(' typed')
      await page.evaluate(() => window.__bridge.dialogs.push('/home/user/Documents/Untitled.md'))
      await page.locator('[title="Export"]').click()
      await page.getByRole('menuitem', { name: 'Markdown (.md)' }).click()
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:fs|write_text_file'), null, POLL)
      const written = await page.evaluate(() => window.__bridge.calls.find((call) => call.key === 'plugin:fs|write_text_file').args.contents)
      assert.equal(written, 'first typed')
      // The blocks' preparation then ends: the keys are not parsed and saved a second time.
      await runFor(page, 3000)
      const sent = await waitForPuts(note.id, since, 1)
      assert.deepEqual(sent.map((put) => put.json.content), ['<p>first typed</p>\n'])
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
