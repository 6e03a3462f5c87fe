// The stand-alone quick-note page against the fake service, with the bridge stub.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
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

test('an unreachable service shows the error, keeps the text and closes nothing', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await signedInQuickNote(account)
  const rule = bed.service.when({ path: '/api/notes/inbox' }).fail(503)
  try {
    await page.locator('#noteContent').fill('keep me')
    await page.locator('#btnSave').click()
    await page.locator('#errorMsg:not([hidden])').waitFor()
    assert.equal(await page.locator('#errorMsg').textContent(), 'Failed to save: HTTP 503')
    assert.equal(await page.locator('#noteContent').inputValue(), 'keep me')
    assert.equal(await page.locator('#btnSave').textContent(), 'Save')
    assert.equal(await page.locator('#btnSave').isEnabled(), true)
    assert.deepEqual(await hostCalls(page), [spokenError('Failed to save: HTTP 503')])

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

test('when the note is filed but its text refused, the next save gives that note the text and files no second one', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await signedInQuickNote(account)
  bed.service.when({ method: 'PUT', path: '/api/notes/*', times: 1 }).fail(503)
  try {
    const since = bed.service.requests().length
    await page.locator('#noteContent').fill('said twice')
    await page.locator('#btnSave').click()
    await page.locator('#errorMsg:not([hidden])').waitFor()
    await page.locator('#btnSave').click()
    await page.locator('#savedToast.visible').waitFor()
    const sent = bed.service.requests().slice(since)
    assert.deepEqual(
      sent.map((r) => r.method),
      ['GET', 'POST', 'PUT', 'PUT'],
    )
    assert.equal(sent[3].path, sent[2].path)
    assert.deepEqual(sent[3].json, { content: '<p>said twice</p>' })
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

test('a service that cannot be reached at all shows the network error and closes nothing', async () => {
  const { context, page } = await signedInQuickNote(addAccount(bed.service))
  bed.service.setUnreachable(true)
  try {
    await page.locator('#noteContent').fill('offline words')
    await page.keyboard.press('Control+Enter')
    await page.locator('#errorMsg:not([hidden])').waitFor()
    assert.equal(await page.locator('#errorMsg').textContent(), 'Failed to save: Failed to fetch')
    assert.equal(await page.locator('#noteContent').inputValue(), 'offline words')
    assert.deepEqual(await hostCalls(page), [spokenError('Failed to save: Failed to fetch')])
  } finally {
    bed.service.setUnreachable(false)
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
