// The home page in the built app against the fake service: the recent notes and the composer
// that files a note in the Inbox, online, offline and when the service refuses it.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { signedInApp, waitForPath } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { goTo, readStorageJson, untilState, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const TIME_ZONE = 'America/New_York'
const TEMP_ID = /^temp_[0-9a-f-]{36}$/

const bed = sharedTestBed()

const since = () => bed.service.log.length
const requestsSince = (mark, filter = {}) =>
  bed.service.log
    .slice(mark)
    .filter((entry) => entry.method !== 'OPTIONS')
    .filter((entry) => !filter.method || entry.method === filter.method)
    .filter((entry) => !filter.path || filter.path.test(entry.path))

const NOTE_PATH = /^\/api\/notes\/[^/]+$/

// The layout's first list fetch has brought the Inbox into the store.
const inboxListed = (page) => untilState(page, ({ notes }) => notes.notes.some((note) => note.is_default))

/** The home page of a new account; `seed(userId)` fills the account first. */
async function welcome(seed = () => {}) {
  const account = addAccount(bed.service)
  const seeded = seed(account.user.id)
  const { context, page } = await signedInApp(bed, account, '/', { timezoneId: TIME_ZONE })
  await page.locator('.welcome-page').waitFor()
  return { account, context, page, seeded }
}

/** The composer opened by a click in its box, with `text` typed line by line. */
async function compose(page, text) {
  await page.locator('.composer').click()
  const input = page.locator('.composer-input')
  assert.equal(await input.evaluate((element) => element === document.activeElement), true, 'the field has the focus')
  const lines = text.split('\n')
  for (const [index, line] of lines.entries()) {
    if (line) await input.pressSequentially(line)
    if (index < lines.length - 1) await input.press('Enter')
  }
  return input
}

// "Quick Note dd/mm/yyyy hh:mm" of a moment in the browser's time zone.
function quickNoteTitle(ms) {
  const parts = Object.fromEntries(
    new Intl.DateTimeFormat('en-GB', {
      timeZone: TIME_ZONE,
      day: '2-digit',
      month: '2-digit',
      year: 'numeric',
      hour: '2-digit',
      minute: '2-digit',
      hourCycle: 'h23',
    })
      .formatToParts(ms)
      .map((part) => [part.type, part.value]),
  )
  return `Quick Note ${parts.day}/${parts.month}/${parts.year} ${parts.hour}:${parts.minute}`
}

test('the twelve newest notes show as cards, newest first, without notebooks; a card opens its note', async () => {
  const base = Date.parse('2025-03-01T12:00:00Z')
  const { context, page, seeded } = await welcome((userId) => {
    const made = []
    for (let i = 0; i < 20; i += 1) {
      const note = bed.service.data.makeNote(userId, { title: `Note ${i}`, content: `<p>Body <b>${i}</b></p>` })
      // Spread out of list order, half of them in another time form than the browser writes.
      const ms = base + ((i * 7) % 20) * 3600000
      note.updated_at = i % 2 ? new Date(ms).toISOString() : new Date(ms).toISOString().replace('T', ' ').replace('Z', '+00:00')
      made.push({ id: note.id, title: note.title, ms })
    }
    for (let i = 0; i < 3; i += 1) {
      bed.service.data.makeNote(userId, { title: `Notebook ${i}`, type: 'folder' }).updated_at = '2030-01-01T00:00:00Z'
    }
    return made
  })
  try {
    const cards = page.locator('.welcome-page .note-card')
    await page.waitForFunction(() => document.querySelectorAll('.welcome-page .note-card').length === 12)
    const newest = [...seeded].sort((a, b) => b.ms - a.ms).slice(0, 12)
    assert.deepEqual(await cards.locator('.note-card-title').allTextContents(), newest.map((note) => note.title))
    assert.equal(await page.getByText('Recent Notes').count(), 1)
    assert.equal(await page.getByText('No notes yet. Create one above!').count(), 0)
    const first = cards.first()
    assert.equal(await first.locator('.note-card-snippet').textContent(), `Body ${seeded.indexOf(newest[0])}`)
    assert.equal(await first.locator('.note-card-age').textContent(), 'Mar 2')

    await cards.nth(3).click()
    await waitForPath(page, `/notes/${newest[3].id}`)
  } finally {
    await context.close()
  }
})

test('a note with markup in its title and content shows it as text on its card', async () => {
  const title = '<img src=x onerror="window.__pwned=1"><b>bold</b>'
  const content = '<p>&lt;script&gt;window.__pwned=1&lt;/script&gt; &amp; more</p>'
  const { context, page } = await welcome((userId) => bed.service.data.makeNote(userId, { title, content }))
  try {
    const card = page.locator('.welcome-page .note-card')
    await card.waitFor()
    assert.equal(await card.locator('.note-card-title').textContent(), title)
    assert.equal(await card.locator('.note-card-snippet').textContent(), '&lt;script&gt;window.__pwned=1&lt;/script&gt; &amp; more')
    assert.equal(await card.locator('img, b, script').count(), 0)
    assert.equal(await page.evaluate(() => window.__pwned), undefined)
  } finally {
    await context.close()
  }
})

test('with the list still loading, neither the cards nor the empty text show', async () => {
  const account = addAccount(bed.service)
  const list = bed.service.when({ method: 'GET', path: '/api/notes' }).hang()
  const { context, page } = await signedInApp(bed, account, '/', { timezoneId: TIME_ZONE })
  try {
    await page.locator('.composer').waitFor()
    await untilState(page, ({ notes }) => notes.listLoading)
    assert.equal(await page.getByText('No notes yet. Create one above!').count(), 0)
    assert.equal(await page.getByText('Recent Notes').count(), 0)
    list.release()
    await page.getByText('No notes yet. Create one above!').waitFor()
  } finally {
    list.release()
    await context.close()
  }
})

test('a start from cached notes paints the sidebar before the cards, never the empty text', async () => {
  const { context, page } = await welcome((userId) => bed.service.data.makeNote(userId, { title: 'Cached card' }))
  const list = bed.service.when({ method: 'GET', path: '/api/notes' }).hang()
  try {
    await page.locator('.welcome-page .note-card').waitFor()
    // Watches the next start from its first script: what shows with the sidebar's first rows,
    // and whether the empty text ever shows.
    await page.addInitScript(() => {
      window.__seen = { cardsWithFirstRows: null, emptyText: false }
      new MutationObserver(() => {
        if (document.querySelector('.welcome-empty')) window.__seen.emptyText = true
        if (window.__seen.cardsWithFirstRows === null && document.querySelector('.notes-area .note-row')) {
          window.__seen.cardsWithFirstRows = document.querySelectorAll('.note-card').length
        }
      }).observe(document, { childList: true, subtree: true })
    })
    await page.reload()
    await page.locator('.welcome-page .note-card').filter({ hasText: 'Cached card' }).waitFor()
    assert.deepEqual(await page.evaluate(() => window.__seen), { cardsWithFirstRows: 0, emptyText: false })
  } finally {
    list.release()
    await context.close()
  }
})

test('a save files the typed text in the listed Inbox as escaped paragraphs and opens the note', async () => {
  const { account, context, page, seeded: inbox } = await welcome((userId) => bed.service.data.inboxOf(userId))
  try {
    await inboxListed(page)
    const mark = since()
    const input = await compose(page, `a<b & "c"\n\nd'`)
    assert.equal(await input.getAttribute('rows'), '3')
    assert.equal(await page.locator('.composer-hint').textContent(), 'Ctrl+S to save')
    const before = Date.now()
    await input.press('Control+s')
    const created = await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since: mark })
    const id = bed.service.notesOf(account.email).find((note) => note.title.startsWith('Quick Note')).id
    await waitForPath(page, `/notes/${id}`)

    assert.equal(requestsSince(mark, { path: /^\/api\/notes\/inbox$/ }).length, 0, 'the listed Inbox needs no request')
    assert.deepEqual(Object.keys(created.json).sort(), ['parent_id', 'title', 'type'])
    assert.equal(created.json.type, 'note')
    assert.equal(created.json.parent_id, inbox.id)
    assert.ok([quickNoteTitle(before), quickNoteTitle(Date.now())].includes(created.json.title), created.json.title)
    const writes = requestsSince(mark, { method: 'PUT', path: NOTE_PATH })
    assert.equal(writes.length, 1)
    assert.equal(writes[0].path, `/api/notes/${id}`)
    assert.deepEqual(writes[0].json, { content: '<p>a&lt;b &amp; &quot;c&quot;</p><p></p><p>d&#39;</p>', version: 1 })
  } finally {
    await context.close()
  }
})

test('two quick Ctrl+S presses make one note; Save is disabled with its spinner meanwhile', async () => {
  const { account, context, page } = await welcome((userId) => bed.service.data.inboxOf(userId))
  try {
    const mark = since()
    const slow = bed.service.when({ method: 'POST', path: '/api/notes' }).hang()
    const input = await compose(page, 'only once')
    await input.press('Control+s')
    await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since: mark })
    await input.press('Control+s')
    const save = page.locator('.composer-save')
    assert.equal(await save.isDisabled(), true)
    assert.equal(await save.locator('.pi-spinner').count(), 1)
    slow.release()
    await page.waitForFunction(() => window.location.pathname.startsWith('/notes/'))
    assert.equal(requestsSince(mark, { method: 'POST', path: /^\/api\/notes$/ }).length, 1)
    assert.equal(bed.service.notesOf(account.email).filter((note) => note.type === 'note').length, 1)
  } finally {
    await context.close()
  }
})

test('blank text saves nothing, and Close empties the composer', async () => {
  const { context, page } = await welcome((userId) => bed.service.data.inboxOf(userId))
  try {
    const mark = since()
    const input = await compose(page, '   \n  ')
    await input.press('Control+s')
    await page.locator('.composer-save').click()
    await page.locator('.composer-close').click()
    await page.getByText('Take a note…').waitFor()
    await page.locator('.composer').click()
    assert.equal(await page.locator('.composer-input').inputValue(), '')

    // The next save sends the first requests of the page (the note page then reads its note).
    await page.locator('.composer-input').fill('real text')
    await page.locator('.composer-save').click()
    await page.waitForFunction(() => window.location.pathname.startsWith('/notes/'))
    const sent = requestsSince(mark).map((entry) => `${entry.method} ${NOTE_PATH.test(entry.path) ? '/api/notes/{id}' : entry.path}`)
    assert.deepEqual(sent.slice(0, 2), ['POST /api/notes', 'PUT /api/notes/{id}'])
  } finally {
    await context.close()
  }
})

test('offline with the Inbox cached, the save opens the local note with one queued create', async () => {
  const { context, page } = await welcome((userId) => bed.service.data.inboxOf(userId))
  try {
    await inboxListed(page)
    bed.service.setUnreachable(true)
    const input = await compose(page, 'written offline')
    await input.press('Control+s')
    await page.waitForFunction(() => window.location.pathname.startsWith('/notes/temp_'))
    const id = (await page.evaluate(() => window.location.pathname)).slice('/notes/'.length)
    assert.match(id, TEMP_ID)
    assert.deepEqual(await readStorageJson(page, StorageKeys.offlineMutations), [{ action: 'create', noteId: id }])
    assert.equal((await readStorageJson(page, cachedNoteKey(id))).content, '<p>written offline</p>')
  } finally {
    await context.close()
  }
})

test('offline without a known Inbox, the save keeps the text and shows nothing', async () => {
  const { context, page } = await welcome()
  try {
    await page.getByText('No notes yet. Create one above!').waitFor()
    bed.service.setUnreachable(true)
    const mark = since()
    const input = await compose(page, 'keep me')
    await input.press('Control+s')
    await bed.service.waitForRequest({ path: '/api/notes/inbox', includePreflight: true }, { since: mark })
    await page.locator('.composer-save:not([disabled])').waitFor()
    assert.equal(await page.evaluate(() => window.location.pathname), '/')
    assert.equal(await input.inputValue(), 'keep me')
    assert.equal(await page.locator('.message-line').count(), 0)
    assert.equal(await readStorageJson(page, StorageKeys.offlineMutations), null)
  } finally {
    await context.close()
  }
})

for (const { step, method, path } of [
  { step: 'create', method: 'POST', path: '/api/notes' },
  { step: 'write', method: 'PUT', path: NOTE_PATH },
]) {
  test(`a refused ${step} shows the service's text; the composer keeps its text`, async () => {
    const { context, page } = await welcome((userId) => bed.service.data.inboxOf(userId))
    try {
      bed.service.when({ method, path, times: 1 }).fail(422, { error: `No ${step} for you` })
      const input = await compose(page, 'refused text')
      await input.press('Control+s')
      const line = page.locator('.message-line')
      await line.waitFor()
      assert.equal((await line.textContent()).trim(), `No ${step} for you`)
      assert.equal(await line.locator('.pi-exclamation-circle').count(), 1)
      assert.equal(await page.evaluate(() => window.location.pathname), '/')
      assert.equal(await input.inputValue(), 'refused text')
      assert.equal(await page.locator('.composer-save').isDisabled(), false)
    } finally {
      await context.close()
    }
  })
}

test('a list already loaded is not fetched again when the home page comes back', async () => {
  const { context, page } = await welcome((userId) => bed.service.data.makeNote(userId, { title: 'Kept' }))
  try {
    await page.locator('.welcome-page .note-card').waitFor()
    await goTo(page, '/trash')
    await page.locator('.trash-page').waitFor()
    const mark = since()
    await goTo(page, '/')
    await page.locator('.welcome-page .note-card').waitFor()
    assert.equal(requestsSince(mark, { method: 'GET', path: /^\/api\/notes$/ }).length, 0)
  } finally {
    await context.close()
  }
})

test('the cards follow the list: a changed note comes first with its new title, a new note too', async () => {
  const { context, page, seeded } = await welcome((userId) =>
    ['Oldest', 'Middle', 'Newest'].map((title, i) => {
      const note = bed.service.data.makeNote(userId, { title })
      note.updated_at = new Date(Date.parse('2025-03-01T12:00:00Z') + i * 60000).toISOString()
      return note
    }),
  )
  try {
    const titles = () => page.locator('.welcome-page .note-card-title').allTextContents()
    await page.waitForFunction(() => document.querySelectorAll('.welcome-page .note-card').length === 3)
    assert.deepEqual(await titles(), ['Newest', 'Middle', 'Oldest'])
    await withStores(page, ({ notes }, id) => notes.updateNote(id, { title: 'Renamed' }), seeded[0].id)
    await page.waitForFunction(() => document.querySelector('.welcome-page .note-card-title')?.textContent === 'Renamed')
    assert.deepEqual(await titles(), ['Renamed', 'Newest', 'Middle'])
    await withStores(page, ({ notes }) => notes.createNote({ title: 'Brand new', type: 'note' }))
    await page.waitForFunction(() => document.querySelector('.welcome-page .note-card-title')?.textContent === 'Brand new')
    assert.deepEqual(await titles(), ['Brand new', 'Renamed', 'Newest', 'Middle'])
  } finally {
    await context.close()
  }
})
