// The quick-note route of the app: saved through the notes store, online and offline, and the
// window destroyed afterwards.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { preparedPage } from './support/session.mjs'
import { withoutPageStorageCalls } from './support/bridgeStub.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { fillStorage, measureStorageQuota } from '../support/fullStorage.mjs'
import { readStorage, readStorageJson, withStores } from '../support/stores.mjs'
import { DRAFT, shownDraft } from './support/quickNoteDraft.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

async function quickNoteRoute(account, extraStorage = {}) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, { ...sessionStorageFor(bed.service, account), ...extraStorage })
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
  await page.goto(bed.appUrl + '/quick-note')
  await page.locator('.quick-note-input:focus').waitFor()
  return { context, page }
}

// What the route asks of the host, without the storage questions every page of the app asks.
const hostCalls = async (page) => withoutPageStorageCalls(await page.evaluate(() => window.__bridge.calls))
// An error line as the page hands it to the host to be spoken.
const spokenError = (text) => ({ key: 'plugin:screen-reader|announce', args: { text, urgency: 'assertive' } })
const mark = () => bed.service.log.length
const sent = (since) => bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')

test('a quick note is filed in the Inbox through the store and the window is destroyed 600 ms later', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await quickNoteRoute(account)
  try {
    const save = page.locator('.btn-save')
    await page.locator('.quick-note-input').fill(' \n ')
    assert.equal(await save.isDisabled(), true)
    const since = mark()
    await page.locator('.quick-note-input').fill('\nTea & <cake>\n')
    await page.locator('.quick-note-input').press('Control+Enter')
    await page.getByText('Saved to Inbox').waitFor()
    const inbox = bed.service.data.inboxOf(account.user.id)
    const [get, post, put] = sent(since)
    assert.deepEqual([get.method, get.path], ['GET', '/api/notes/inbox'])
    assert.equal(post.json.parent_id, inbox.id)
    assert.equal(post.json.type, 'note')
    assert.match(post.json.title, /^Quick Note \d\d\/\d\d\/\d{4} \d\d:\d\d$/)
    assert.deepEqual(put.json, { content: '<p></p><p>Tea &amp; &lt;cake&gt;</p><p></p>', version: 1 })
    assert.equal(await page.locator('.quick-note-input').inputValue(), '')

    const spoken = { key: 'plugin:screen-reader|announce', args: { text: 'Saved to Inbox', urgency: 'polite' } }
    await page.clock.runFor(599)
    assert.deepEqual(await hostCalls(page), [spoken])
    await page.clock.runFor(1)
    await page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|destroy'))
    assert.deepEqual(await hostCalls(page), [spoken, { key: 'plugin:window|destroy', args: { label: 'quick-note' } }])
  } finally {
    await context.close()
  }
})

/** The route for a new account whose Inbox is in the cached list, with the service unreachable. */
async function offlineWithCachedInbox() {
  const account = addAccount(bed.service)
  const inbox = bed.service.data.publicNote(bed.service.data.inboxOf(account.user.id))
  const opened = await quickNoteRoute(account, {
    [StorageKeys.cacheOwner]: account.user.id,
    [StorageKeys.cachedNotes]: JSON.stringify([inbox]),
  })
  bed.service.setUnreachable(true)
  return { ...opened, inbox }
}

test('without a connection the note is kept and queued when the Inbox is cached', async () => {
  const { context, page, inbox } = await offlineWithCachedInbox()
  try {
    await page.locator('.quick-note-input').fill('offline thought')
    await page.locator('.btn-save').click()
    await page.getByText('Saved to Inbox').waitFor()
    const [entry] = await readStorageJson(page, StorageKeys.offlineMutations)
    assert.equal(entry.action, 'create')
    assert.match(entry.noteId, /^temp_/)
    const copy = await readStorageJson(page, cachedNoteKey(entry.noteId))
    assert.equal(copy.content, '<p>offline thought</p>')
    assert.equal(copy.parent_id, inbox.id)
  } finally {
    await context.close()
  }
})

test('a note the service refuses shows its error, keeps the text and closes nothing', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await quickNoteRoute(account)
  try {
    bed.service.when({ method: 'POST', path: '/api/notes' }).fail(422, { error: 'Notes limit reached' })
    await page.locator('.quick-note-input').fill('one too many')
    await page.locator('.btn-save').click()
    await page.getByText('Failed to save: Notes limit reached').waitFor()
    await page.clock.runFor(1000)
    assert.equal(await page.locator('.quick-note-input').inputValue(), 'one too many')
    assert.equal(await page.locator('.btn-save').isDisabled(), false)
    assert.deepEqual(await hostCalls(page), [spokenError('Failed to save: Notes limit reached')])
    assert.equal(await readStorageJson(page, StorageKeys.offlineMutations), null)
  } finally {
    await context.close()
  }
})

test('when the note is filed but its text refused, the next save gives that note the text and files no second one', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await quickNoteRoute(account)
  try {
    bed.service.when({ method: 'PUT', path: '/api/notes/*', times: 1 }).fail(422, { error: 'Content too large' })
    const since = mark()
    await page.locator('.quick-note-input').fill('said twice')
    await page.locator('.btn-save').click()
    await page.getByText('Failed to save: Content too large').waitFor()
    await page.locator('.btn-save').click()
    await page.getByText('Saved to Inbox').waitFor()
    const writes = sent(since).filter((entry) => entry.method !== 'GET')
    assert.deepEqual(
      writes.map((entry) => entry.method),
      ['POST', 'PUT', 'PUT'],
    )
    const [, refused, delivered] = writes
    assert.equal(delivered.path, refused.path)
    assert.equal(delivered.json.content, '<p>said twice</p>')
  } finally {
    await context.close()
  }
})

test('without a connection and with storage full of what cannot be given up, the page says the note is not saved, keeps the text and closes nothing', async () => {
  const { context, page } = await offlineWithCachedInbox()
  try {
    const { quota } = await measureStorageQuota(page)
    await fillStorage(page, { quota })
    // Longer than the cached list, the one cache that could make room.
    const text = 'a thought too long for the room left '.repeat(40)
    await page.locator('.quick-note-input').fill(text)
    await page.locator('.btn-save').click()
    await page.getByText('Not saved: storage is full. The text stays here, and the next save tries again.').waitFor()
    await page.clock.runFor(1000)
    assert.equal(await page.getByText('Saved to Inbox').count(), 0)
    assert.equal(await page.locator('.quick-note-input').inputValue(), text)
    assert.equal(await page.locator('.btn-save').isDisabled(), false)
    assert.deepEqual(await hostCalls(page), [spokenError('Not saved: storage is full. The text stays here, and the next save tries again.')])
  } finally {
    await context.close()
  }
})

test('Escape in the text destroys the window', async () => {
  const { context, page } = await quickNoteRoute(addAccount(bed.service))
  try {
    await page.locator('.quick-note-input').press('Escape')
    await page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|destroy'))
  } finally {
    await context.close()
  }
})

const reopen = async (page, path = '/quick-note') => {
  await page.goto(bed.appUrl + path)
  await page.locator(path === '/quick-note' ? '.quick-note-input:focus' : '#noteContent:focus').waitFor()
}
const destroyed = (page) => page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|destroy'))

for (const [how, close] of [
  ['Escape', (page) => page.locator('.quick-note-input').press('Escape')],
  ['Cancel', (page) => page.locator('.btn-cancel').click()],
]) {
  test(`${how} destroys the window and keeps the text: the next opening shows it selected, and typing replaces it`, async () => {
    const { context, page } = await quickNoteRoute(addAccount(bed.service))
    try {
      const since = mark()
      await page.keyboard.type(DRAFT)
      await close(page)
      await destroyed(page)
      assert.deepEqual(sent(since), [], 'nothing reached the service')

      await reopen(page)
      assert.deepEqual(await shownDraft(page, '.quick-note-input'), { text: DRAFT, selected: true, focused: true })
      await page.keyboard.type('The quick brown fox')
      assert.equal(await page.locator('.quick-note-input').inputValue(), 'The quick brown fox')
      await reopen(page)
      assert.equal((await shownDraft(page, '.quick-note-input')).text, 'The quick brown fox')
    } finally {
      await context.close()
    }
  })
}

test('a saved quick note leaves no draft: the next opening is empty', async () => {
  const { context, page } = await quickNoteRoute(addAccount(bed.service))
  try {
    await page.keyboard.type(DRAFT)
    await page.locator('.quick-note-input').press('Control+Enter')
    await page.getByText('Saved to Inbox').waitFor()
    assert.equal(await readStorage(page, StorageKeys.quickNoteDraft), null)
    await reopen(page)
    assert.deepEqual(await shownDraft(page, '.quick-note-input'), { text: '', selected: false, focused: true })
  } finally {
    await context.close()
  }
})

test('the draft is one for both quick-note pages and goes at sign-out', async () => {
  const { context, page } = await quickNoteRoute(addAccount(bed.service))
  try {
    await page.keyboard.type(DRAFT)
    await reopen(page, '/quick-note.html')
    assert.deepEqual(await shownDraft(page, '#noteContent'), { text: DRAFT, selected: true, focused: true })

    await reopen(page)
    await withStores(page, ({ auth }) => auth.logout())
    assert.equal(await readStorage(page, StorageKeys.quickNoteDraft), null)
    await reopen(page)
    assert.equal((await shownDraft(page, '.quick-note-input')).text, '')
  } finally {
    await context.close()
  }
})
