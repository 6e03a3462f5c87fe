// The stand-alone quick-note page against the fake service, with the bridge stub.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { readStorage, withStores, writeStorage } from '../support/stores.mjs'
import { DRAFT, shownDraft } from './support/quickNoteDraft.mjs'
import { preparedPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

async function signedInQuickNote(account) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  await page.goto(bed.appUrl + '/quick-note.html')
  return { context, page }
}

const hostCalls = (page) => page.evaluate(() => window.__bridge.calls)
// An error line as the page hands it to the host to be spoken.
const spokenError = (text) => ({ key: 'plugin:screen-reader|announce', args: { text, urgency: 'assertive' } })

test('a quick note lands in the Inbox with three requests, then tray-sync and the window closes', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await signedInQuickNote(account)
  try {
    const scripts = await page.evaluate(() => [...document.scripts].map((s) => s.src))
    assert.ok(scripts.every((src) => /\/assets\/quick-note-[\w-]+\.js$/.test(src)), 'no app bundle')
    assert.equal(await page.evaluate(() => document.activeElement?.id), 'noteContent')

    const since = bed.service.requests().length
    await page.locator('#noteContent').fill('\n  Tea & "biscuits"\n\n<b>later</b>  \n')
    await page.keyboard.press('Control+Enter')
    await page.locator('#savedToast.visible').waitFor()
    await page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|close'))

    const sent = bed.service.requests().slice(since).map((r) => [r.method, r.path])
    const noteId = bed.service.requests().at(-1).path.split('/').pop()
    const inbox = bed.service.data.inboxOf(account.user.id)
    assert.deepEqual(sent, [
      ['GET', '/api/notes/inbox'],
      ['POST', '/api/notes'],
      ['PUT', `/api/notes/${noteId}`],
    ])
    const [, post, put] = bed.service.requests().slice(since)
    assert.equal(post.json.type, 'note')
    assert.equal(post.json.parent_id, inbox.id)
    assert.match(post.json.title, /^Quick Note \d\d\/\d\d\/\d{4} \d\d:\d\d$/)
    assert.deepEqual(put.json, { content: '<p>Tea &amp; &quot;biscuits&quot;</p><p></p><p>&lt;b&gt;later&lt;/b&gt;</p>' })
    assert.equal(put.headers.authorization?.startsWith('Bearer '), true)

    const calls = await hostCalls(page)
    assert.deepEqual(
      calls.map((c) => c.key),
      ['plugin:event|emit', 'plugin:screen-reader|announce', 'plugin:window|close'],
    )
    assert.deepEqual(calls[0].args, { event: 'tray-sync', payload: {} })
    assert.deepEqual(calls[1].args, { text: 'Saved to Inbox', urgency: 'polite' })
    assert.equal(await page.locator('#noteContent').inputValue(), '')
  } finally {
    await context.close()
  }
})

const QUEUE_KEY = 'velnor_offline_mutations'
const stored = (page, key) => page.evaluate((name) => JSON.parse(localStorage.getItem(name) ?? 'null'), key)

for (const [name, fail] of [
  ['the service answering 503', () => bed.service.when({ path: '/api/notes/inbox' }).fail(503)],
  ['the service unreachable', () => (bed.service.setUnreachable(true), { remove: () => bed.service.setUnreachable(false) })],
]) {
  test(`with ${name} the note is kept here for the main window to send, in the Inbox it listed, through the host's journal`, async () => {
    const account = addAccount(bed.service)
    const { context, page } = await signedInQuickNote(account)
    const inbox = bed.service.data.inboxOf(account.user.id)
    await page.evaluate((list) => localStorage.setItem('velnor_cached_notes', JSON.stringify(list)), [inbox])
    const rule = fail()
    try {
      await page.locator('#noteContent').fill('kept offline')
      await page.keyboard.press('Control+Enter')
      await page.locator('#savedToast.visible').waitFor()
      await page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|close'))
      const queue = await stored(page, QUEUE_KEY)
      assert.equal(queue.length, 1)
      assert.equal(queue[0].action, 'create')
      const copy = await stored(page, `velnor_cached_note_${queue[0].noteId}`)
      assert.deepEqual([copy.content, copy.parent_id, copy.type], ['<p>kept offline</p>', inbox.id, 'note'])
      const keys = (await hostCalls(page)).map((c) => c.key)
      assert.ok(keys.indexOf('plugin:journal|write') >= 0 && keys.indexOf('plugin:journal|write') < keys.indexOf('plugin:event|emit'), keys.join(' '))
      const written = (await hostCalls(page)).find((c) => c.key === 'plugin:journal|write').args
      assert.deepEqual(Object.keys(written.put).sort(), [`velnor_cached_note_${queue[0].noteId}`, QUEUE_KEY].sort())
    } finally {
      rule.remove()
      await context.close()
    }
  })
}

test('a refused save shows the error, keeps the text and closes nothing', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await signedInQuickNote(account)
  const rule = bed.service.when({ path: '/api/notes/inbox' }).fail(400)
  try {
    await page.locator('#noteContent').fill('keep me')
    await page.locator('#btnSave').click()
    await page.locator('#errorMsg:not([hidden])').waitFor()
    assert.equal(await page.locator('#errorMsg').textContent(), 'Failed to save: HTTP 400')
    assert.equal(await page.locator('#noteContent').inputValue(), 'keep me')
    assert.equal(await page.locator('#btnSave').textContent(), 'Save')
    assert.equal(await page.locator('#btnSave').isEnabled(), true)
    assert.deepEqual(await hostCalls(page), [spokenError('Failed to save: HTTP 400')], 'the error is spoken and nothing else is asked of the host')
    assert.equal(await stored(page, QUEUE_KEY), null)

    // Blank text does nothing at all.
    const before = bed.service.requests().length
    await page.locator('#noteContent').fill('  \n ')
    await page.keyboard.press('Control+Enter')
    await page.waitForTimeout(200)
    assert.equal(bed.service.requests().length, before)
  } finally {
    rule.remove()
    await context.close()
  }
})

test('when the note is filed but its text does not reach the service, the text is queued for that note and no second one is filed', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await signedInQuickNote(account)
  bed.service.when({ method: 'PUT', path: '/api/notes/*', times: 1 }).fail(503)
  try {
    const since = bed.service.requests().length
    await page.locator('#noteContent').fill('said twice')
    await page.locator('#btnSave').click()
    await page.locator('#savedToast.visible').waitFor()
    const sent = bed.service.requests().slice(since)
    assert.deepEqual(
      sent.map((r) => r.method),
      ['GET', 'POST', 'PUT'],
    )
    const filedId = sent[2].path.split('/').pop()
    assert.deepEqual(await stored(page, QUEUE_KEY), [{ action: 'update', noteId: filedId }])
    assert.equal((await stored(page, `velnor_cached_note_${filedId}`)).content, '<p>said twice</p>')
  } finally {
    await context.close()
  }
})

test('Escape closes the window', async () => {
  const { context, page } = await signedInQuickNote(addAccount(bed.service))
  try {
    await page.keyboard.press('Escape')
    await page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|close'))
  } finally {
    await context.close()
  }
})

// The host dispatches "bringforward" before it brings the open window to the front; the keys
// typed next must land in the text area, at the caret as the user left it.
for (const [where, leaveFocus] of [
  ['on Cancel', (page) => page.locator('#btnCancel').focus()],
  ['on Save', (page) => page.locator('#btnSave').focus()],
  ['nowhere (a click on the blank footer)', (page) => page.evaluate(() => document.activeElement.blur())],
]) {
  test(`brought forward with the focus ${where}, the page puts the caret back in the text area where it was`, async () => {
    const { context, page } = await signedInQuickNote(addAccount(bed.service))
    try {
      await page.locator('#noteContent').fill('my note')
      await page.evaluate(() => document.getElementById('noteContent').setSelectionRange(2, 2))
      await leaveFocus(page)
      assert.notEqual(await page.evaluate(() => document.activeElement?.id), 'noteContent')
      await page.evaluate(() => window.dispatchEvent(new Event('bringforward')))
      assert.equal(await page.evaluate(() => document.activeElement?.id), 'noteContent')
      await page.keyboard.type(' own')
      assert.equal(await page.locator('#noteContent').inputValue(), 'my own note')
      assert.deepEqual(await hostCalls(page), [], 'nothing was pressed')
    } finally {
      await context.close()
    }
  })
}

// The next opening of the window loads the page afresh.
const reopen = async (page) => {
  await page.goto(bed.appUrl + '/quick-note.html')
  await page.locator('#noteContent:focus').waitFor()
}
const closed = (page) => page.waitForFunction(() => window.__bridge.calls.some((c) => c.key === 'plugin:window|close'))

for (const [how, close] of [
  ['Escape', (page) => page.keyboard.press('Escape')],
  ['Cancel', (page) => page.locator('#btnCancel').click()],
]) {
  test(`${how} closes the window and keeps the text: the next opening shows it selected, and typing replaces it`, async () => {
    const { context, page } = await signedInQuickNote(addAccount(bed.service))
    try {
      const since = bed.service.requests().length
      await page.keyboard.type(DRAFT)
      await close(page)
      await closed(page)
      assert.equal(bed.service.requests().length, since, 'nothing reached the service')

      await reopen(page)
      assert.deepEqual(await shownDraft(page, '#noteContent'), { text: DRAFT, selected: true, focused: true })
      await page.keyboard.type('The quick brown fox')
      assert.equal(await page.locator('#noteContent').inputValue(), 'The quick brown fox')
      await reopen(page)
      assert.equal((await shownDraft(page, '#noteContent')).text, 'The quick brown fox')
    } finally {
      await context.close()
    }
  })
}

test('a saved quick note leaves no draft: the next opening is empty', async () => {
  const { context, page } = await signedInQuickNote(addAccount(bed.service))
  try {
    await page.keyboard.type(DRAFT)
    await page.keyboard.press('Control+Enter')
    await closed(page)
    assert.equal(await readStorage(page, StorageKeys.quickNoteDraft), null)
    await reopen(page)
    assert.deepEqual(await shownDraft(page, '#noteContent'), { text: '', selected: false, focused: true })
  } finally {
    await context.close()
  }
})

test('the draft is the account\'s: the page waiting for the next opening shows it, sign-out in the main window takes it away, and another account never sees it', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await signedInQuickNote(account)
  try {
    // The page the host keeps ready for the next opening, untouched, beside the one typed into.
    const waiting = await context.newPage()
    await waiting.goto(bed.appUrl + '/quick-note.html')
    await page.keyboard.type(DRAFT)
    await waiting.waitForFunction((text) => document.getElementById('noteContent').value === text, DRAFT)

    const main = await context.newPage()
    await main.goto(bed.appUrl + '/')
    await main.locator('.sidebar').waitFor()
    await withStores(main, ({ auth }) => auth.logout())
    assert.equal(await readStorage(main, StorageKeys.quickNoteDraft), null)
    await waiting.waitForFunction(() => document.getElementById('noteContent').value === '')

    // Signed in again, the draft is gone for good.
    await writeStorage(page, sessionStorageFor(bed.service, account))
    await reopen(page)
    assert.equal((await shownDraft(page, '#noteContent')).text, '')

    // A draft kept under one account does not show to another.
    await page.keyboard.type(DRAFT)
    await writeStorage(page, sessionStorageFor(bed.service, addAccount(bed.service)))
    await reopen(page)
    assert.equal((await shownDraft(page, '#noteContent')).text, '')
  } finally {
    await context.close()
  }
})
