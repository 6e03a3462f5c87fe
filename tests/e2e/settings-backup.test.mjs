// The Data & Backup section of the built app: the file written through the bridge stub, and the
// import's requests in the fake service's log.
import assert from 'node:assert/strict'
import { randomUUID } from 'node:crypto'
import { after, afterEach, before, describe, test } from 'node:test'
import { addAccount } from '../support/accounts.mjs'
import { hostCalls, messageOf, openSettings, showTab } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()
afterEach(() => {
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

// What the layout and the settings page ask for as they open on "Plan & Data" (the layout and its
// tag list each load the tags). Each is waited for in the service's log, so that on a slow machine
// none comes in after a test's mark as if the export or import had sent it.
const OPENING_REQUESTS = [
  ['/api/tags', 2],
  ['/api/notes', 1],
  ['/api/invitations/user/me', 1],
  ['/api/account/plan', 1],
  ['/api/account/devices', 1],
  ['/api/keys', 1],
]

async function openingRequestsIn(since) {
  for (const [path, times] of OPENING_REQUESTS) {
    let from = since
    for (let seen = 0; seen < times; seen += 1) {
      const request = await bed.service.waitForRequest({ method: 'GET', path }, { since: from })
      from = bed.service.log.indexOf(request) + 1
    }
  }
}

async function exportPage(account, { dialogs = [PICKED], refusals = {} } = {}) {
  const opening = mark()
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
  await openingRequestsIn(opening)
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

/** The backup text of an account as an export writes it. */
function backupTextOf(account) {
  const notes = bed.service.notesOf(account.email).map((note) => bed.service.data.publicNote(note))
  const tags = bed.service.tagsOf(account.email).map((tag) => bed.service.data.publicTag(tag))
  return JSON.stringify({ exported_at: new Date().toISOString(), app: 'Velnor', version: 1, notes, tags }, null, 2)
}

async function importPage(account, text, dialogs = [PICKED]) {
  const opening = mark()
  const opened = await openSettings(bed, account)
  await opened.page.evaluate(
    ({ path, contents, queue }) => {
      if (contents !== null) window.__bridge.files[path] = contents
      window.__bridge.dialogs.push(...queue)
      // Every progress text and every busy state the page shows, in order.
      window.__progress = []
      window.__busy = false
      new MutationObserver(() => {
        const shown = document.querySelector('.backup-progress')?.textContent ?? ''
        if (window.__progress[window.__progress.length - 1] !== shown) window.__progress.push(shown)
        if (document.querySelector('.backup-actions .btn-secondary[aria-disabled="true"]')) window.__busy = true
      }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true })
    },
    { path: PICKED, contents: text, queue: dialogs },
  )
  await showTab(opened.page, 'Plan & Data')
  await openingRequestsIn(opening)
  return opened
}

const importButton = (page) => page.getByRole('button', { name: 'Import Backup' })
const posts = (since) => sent(since).filter((entry) => entry.method === 'POST')

describe('import', () => {
  let source
  before(() => {
    source = seedAccount()
  })

  test('into a new account: tags, notebooks at the top level, notes under their new parents', async () => {
    const target = addAccount(bed.service)
    const existing = { id: randomUUID(), user_id: target.user.id, name: 'plain', color: '#00ff00' }
    bed.service.data.tags.set(existing.id, existing)
    const { context, page } = await importPage(target, backupTextOf(source))
    try {
      const since = mark()
      await importButton(page).click()
      await line(page).getByText('Restored 10 items from backup', { exact: true }).waitFor()
      assert.match(await line(page).getAttribute('class'), /\bsuccess\b/)

      const requests = posts(since)
      assert.deepEqual(requests.slice(0, 2).map((entry) => [entry.path, entry.json]), [
        ['/api/tags', { name: 'work', color: '#ef4444' }],
        ['/api/tags', { name: 'plain', color: null }],
      ])
      // "plain" existed: looked up by name after the refused creation.
      assert.equal(sent(since)[2].method, 'GET')
      assert.equal(sent(since)[2].path, '/api/tags')
      const created = requests.filter((entry) => entry.path === '/api/notes').map((entry) => entry.json)
      assert.deepEqual(created.slice(0, 3), ['Projects', 'Nested', 'Journal'].map((title) => ({ title, content: '', type: 'folder' })))

      const made = bed.service.notesOf(target.email)
      const byTitle = (title) => made.find((note) => note.title === title)
      assert.equal(byTitle('Nested').parent_id, null)
      assert.equal(byTitle('Grüße — 日本語 ✓').parent_id, byTitle('Projects').id)
      assert.equal(byTitle('Note 3').parent_id, byTitle('Nested').id)
      assert.equal(byTitle('Note 7').parent_id, null)
      assert.equal(byTitle('Note 2').content, '<p>Body 2 &amp; more</p>')

      const links = requests.filter((entry) => /\/tags\//.test(entry.path))
      assert.equal(links.length, 5)
      for (const link of links) assert.equal(link.body, '{}')
      const newWork = bed.service.tagsOf(target.email).find((tag) => tag.name === 'work')
      assert.deepEqual(
        bed.service.data.tagsOfNote(byTitle('Note 2').id).map((tag) => tag.id).sort(),
        [newWork.id, existing.id].sort(),
      )
      assert.equal(bed.service.tagsOf(target.email).length, 2)

      const progress = await page.evaluate(() => window.__progress)
      const items = progress.filter((text) => text.startsWith('Importing'))
      assert.equal(items[0], 'Importing notebook 1/10: Projects...')
      assert.equal(items[3], 'Importing note 4/10: Grüße — 日本語 ✓...')
      assert.equal(items[items.length - 1], 'Importing note 10/10: Note 7...')
      assert.equal(items.length, 10)
      assert.equal(progress[progress.length - 1], '')
    } finally {
      await context.close()
    }
  })

  test('a notebook that fails: its notes at the top level, and the line counts it', async () => {
    const target = addAccount(bed.service)
    const { context, page } = await importPage(target, backupTextOf(source))
    try {
      bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).fail(500)
      await importButton(page).click()
      await line(page).getByText('Restored 9 items from backup; 1 failed', { exact: true }).waitFor()
      assert.match(await line(page).getAttribute('class'), /\berror\b/)
      const made = bed.service.notesOf(target.email)
      assert.equal(made.some((note) => note.title === 'Projects'), false)
      assert.equal(made.find((note) => note.title === 'Note 2').parent_id, null)
    } finally {
      await context.close()
    }
  })

  test('a cancelled open is never busy and changes nothing', async () => {
    const target = addAccount(bed.service)
    const { context, page } = await importPage(target, null, [null])
    try {
      const since = mark()
      await importButton(page).click()
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:dialog|open'))
      const [open] = await hostCalls(page, ['plugin:dialog|open'])
      assert.deepEqual(open.args, { options: { filters: FILTERS, multiple: false } })
      assert.equal(await page.evaluate(() => window.__busy), false)
      assert.equal(await line(page).count(), 0)
      assert.deepEqual(await hostCalls(page, ['plugin:fs|read_text_file']), [])
      assert.deepEqual(posts(since), [])
    } finally {
      await context.close()
    }
  })

  test('hostile titles are shown as text', async () => {
    const target = addAccount(bed.service)
    const notes = HOSTILE.map((title, index) => ({ id: `n${index}`, type: index ? 'note' : 'folder', title, content: '' }))
    const { context, page } = await importPage(target, JSON.stringify({ notes }))
    try {
      await importButton(page).click()
      await line(page).getByText('Restored 2 items from backup', { exact: true }).waitFor()
      const progress = await page.evaluate(() => window.__progress)
      assert.ok(progress.includes(`Importing notebook 1/2: ${HOSTILE[0]}...`))
      assert.ok(progress.includes(`Importing note 2/2: ${HOSTILE[1]}...`))
      assert.equal(await page.evaluate(() => window.__x), undefined)
      assert.deepEqual(bed.service.notesOf(target.email).map((note) => note.title).sort(), [...HOSTILE].sort())
    } finally {
      await context.close()
    }
  })

  describe('files that are no backup', () => {
    let target, context, page
    before(async () => {
      target = addAccount(bed.service)
      ;({ context, page } = await importPage(target, null, []))
    })
    after(() => context?.close())

    for (const [name, text, expected, kind] of [
      ['a top-level array', '[]', 'Invalid backup file: missing notes array', 'error'],
      ['an empty object', '{}', 'Invalid backup file: missing notes array', 'error'],
      ['notes as an object', '{"notes":{}}', 'Invalid backup file: missing notes array', 'error'],
      ['text that is no JSON', 'not json', null, 'error'],
      ['an empty notes list', '{"notes":[]}', 'Restored 0 items from backup', 'success'],
    ]) {
      test(`${name}: ${expected ?? "the parser's message"}, nothing created`, async () => {
        const parserText = await page.evaluate((given) => {
          try {
            JSON.parse(given)
            return null
          } catch (error) {
            return error.message
          }
        }, text)
        await page.evaluate(
          ({ path, contents }) => {
            window.__bridge.files[path] = contents
            window.__bridge.dialogs.push(path)
          },
          { path: PICKED, contents: text },
        )
        const since = mark()
        await importButton(page).click()
        await line(page).getByText(expected ?? parserText, { exact: true }).waitFor()
        assert.match(await line(page).getAttribute('class'), new RegExp(`\\b${kind}\\b`))
        await page.locator('.backup-actions button:enabled', { hasText: 'Import Backup' }).waitFor()
        assert.equal(await page.locator('.backup-progress').count(), 0)
        assert.deepEqual(posts(since), [])
      })
    }
  })
})
