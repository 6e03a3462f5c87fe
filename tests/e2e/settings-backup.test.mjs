// The Data & Backup section of the built app: the file written through the bridge stub, and the
// import's requests in the fake service's log.
import assert from 'node:assert/strict'
import { randomUUID } from 'node:crypto'
import { after, afterEach, before, describe, test } from 'node:test'
import { addAccount } from './support/session.mjs'
import { hostCalls, messageOf, openSettings, showTab } from './support/settingsApp.mjs'
import { startTestBed } from './support/setup.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => {
  bed.service.switches.clear()
  bed.service.options.listWithoutContent = false
})

const SECTION = 'Data & Backup'
const PICKED = '/home/user/Documents/velnor-backup.json'
const HOSTILE = ['<img src=x onerror=window.__x=1>', '<script>window.__x=1</script>']
const FILTERS = [{ name: 'JSON Files', extensions: ['json'] }]
const mark = () => bed.service.log.length
const sent = (since) => bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
const line = (page) => messageOf(page, SECTION)

/** 3 notebooks (one nested) and 7 notes, two tags (one without colour) on some notes. */
function seedAccount() {
  const account = addAccount(bed.service)
  const data = bed.service.data
  const uid = account.user.id
  const tag = (name, color) => {
    const record = { id: randomUUID(), user_id: uid, name, color }
    data.tags.set(record.id, record)
    return data.publicTag(record)
  }
  const work = tag('work', '#ef4444')
  const plain = tag('plain', null)
  const projects = data.makeNote(uid, { title: 'Projects', type: 'folder' })
  const nested = data.makeNote(uid, { title: 'Nested', type: 'folder', parent_id: projects.id })
  const journal = data.makeNote(uid, { title: 'Journal', type: 'folder' })
  const parents = [projects, projects, nested, nested, journal, journal, null]
  parents.forEach((parent, index) => {
    const note = data.makeNote(uid, {
      title: index === 0 ? 'Grüße — 日本語 ✓' : `Note ${index + 1}`,
      content: `<p>Body ${index + 1} &amp; more</p>`,
      parent_id: parent?.id ?? null,
    })
    if (index < 3) note.tags = [work, plain].slice(0, index + 1)
  })
  return account
}

async function exportPage(account, { dialogs = [PICKED], refusals = {} } = {}) {
  const opened = await openSettings(bed, account, { refusals })
  await opened.page.evaluate((queue) => window.__bridge.dialogs.push(...queue), dialogs)
  // Counted around fetch: the engine itself sends only 6 requests per host at once.
  await opened.page.evaluate(() => {
    const original = window.fetch
    window.__records = { pending: 0, peak: 0 }
    window.fetch = async (url, init) => {
      const record = /\/api\/notes\/[0-9a-f-]{36}$/.test(String(url))
      if (record) window.__records.peak = Math.max(window.__records.peak, ++window.__records.pending)
      try {
        return await original(url, init)
      } finally {
        if (record) window.__records.pending -= 1
      }
    }
  })
  await showTab(opened.page, 'Plan & Data')
  return opened
}

const writtenFile = (page) => page.evaluate((path) => window.__bridge.files[path] ?? null, PICKED)

describe('export', () => {
  let account
  before(() => {
    account = seedAccount()
  })

  test('writes every full record and the tags, as the format says', async () => {
    const { context, page } = await exportPage(account)
    try {
      const since = mark()
      await page.getByRole('button', { name: 'Export All Notes' }).click()
      await line(page).getByText('Backup saved — 10 notes exported', { exact: true }).waitFor()
      assert.match(await line(page).getAttribute('class'), /\bsuccess\b/)

      const [save] = await hostCalls(page, ['plugin:dialog|save'])
      const today = new Date()
      const pad = (n) => String(n).padStart(2, '0')
      const expectedName = `velnor-backup-${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}.json`
      assert.deepEqual(save.args, { options: { defaultPath: expectedName, filters: FILTERS } })

      const text = await writtenFile(page)
      const backup = JSON.parse(text)
      assert.deepEqual(Object.keys(backup), ['exported_at', 'app', 'version', 'notes', 'tags'])
      assert.match(backup.exported_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/)
      assert.equal(backup.app, 'Velnor')
      assert.equal(backup.version, 1)
      assert.equal(text, JSON.stringify(backup, null, 2))
      assert.equal(text.endsWith('}'), true)
      const stored = bed.service.notesOf(account.email).map((note) => bed.service.data.publicNote(note))
      assert.deepEqual(backup.notes, stored)
      assert.deepEqual(backup.tags, bed.service.tagsOf(account.email).map((tag) => bed.service.data.publicTag(tag)))

      const requests = sent(since)
      assert.equal(requests[0].url, '/api/notes?all=true')
      assert.equal(requests[1].path, '/api/tags')
      assert.equal(requests.filter((entry) => /^\/api\/notes\/[0-9a-f-]{36}$/.test(entry.path)).length, 10)
      assert.ok((await page.evaluate(() => window.__records.peak)) <= 6)
    } finally {
      await context.close()
    }
  })

  test('a record that fails is written from the list, and the line says so', async () => {
    bed.service.options.listWithoutContent = true
    const failing = bed.service.notesOf(account.email)[4]
    bed.service.when({ method: 'GET', path: `/api/notes/${failing.id}` }).fail(500)
    const { context, page } = await exportPage(account)
    try {
      await page.getByRole('button', { name: 'Export All Notes' }).click()
      await line(page).getByText('Backup saved — 10 notes exported; 1 could not be fetched in full', { exact: true }).waitFor()
      assert.match(await line(page).getAttribute('class'), /\berror\b/)
      const notes = JSON.parse(await writtenFile(page)).notes
      const entry = notes.find((note) => note.id === failing.id)
      assert.equal('content' in entry, false)
      assert.equal(notes.filter((note) => 'content' in note).length, 9)
    } finally {
      await context.close()
    }
  })

  for (const [name, prepare, refusals, expected] of [
    ['tags answering 500', () => bed.service.when({ path: '/api/tags' }).fail(500), {}, 'HTTP 500'],
    ['a write refused', null, { 'plugin:fs|write_text_file': 'denied' }, 'denied'],
  ]) {
    test(`${name}: "${expected}", nothing written`, async () => {
      const { context, page } = await exportPage(account, { refusals })
      try {
        prepare?.()
        await page.getByRole('button', { name: 'Export All Notes' }).click()
        await line(page).getByText(expected, { exact: true }).waitFor()
        assert.match(await line(page).getAttribute('class'), /\berror\b/)
        assert.equal(await writtenFile(page), null)
      } finally {
        await context.close()
      }
    })
  }

  test('a cancelled save clears the line and writes nothing', async () => {
    const { context, page } = await exportPage(account, { dialogs: [PICKED, null] })
    try {
      const button = page.getByRole('button', { name: 'Export All Notes' })
      await button.click()
      await line(page).getByText('Backup saved — 10 notes exported', { exact: true }).waitFor()
      await page.evaluate(() => (window.__bridge.files = {}))
      await button.click()
      await page.waitForFunction(() => window.__bridge.calls.filter((call) => call.key === 'plugin:dialog|save').length === 2)
      await page.locator('.backup-actions button:enabled', { hasText: 'Export All Notes' }).waitFor()
      assert.equal(await line(page).count(), 0)
      assert.equal(await writtenFile(page), null)
    } finally {
      await context.close()
    }
  })
})
