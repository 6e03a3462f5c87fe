// The trash page in the built app against the fake service: its rows, restoring and deleting for
// good, and what a failure leaves on the page.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { signedInApp, waitForPath } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { readState } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const TIME_ZONE = 'America/New_York'
const DELETED_AT = '2025-03-05T14:07:00Z'

const bed = sharedTestBed()

/** The trash page of a new account; `seed(userId)` fills its trash first. */
async function trash(seed = () => {}) {
  const account = addAccount(bed.service)
  const seeded = seed(account.user.id)
  const { context, page } = await signedInApp(bed, account, '/trash', { timezoneId: TIME_ZONE })
  const errors = []
  page.on('console', (message) => {
    if (message.type() === 'error') errors.push(message.text())
  })
  await page.locator('.trash-page').waitFor()
  await page.locator('.trash-loading').waitFor({ state: 'detached' })
  return { account, context, page, seeded, errors }
}

const rowTitles = (page) => page.locator('.trash-item .trash-title').allTextContents()
const listedIds = (page) => readState(page, ({ notes }) => notes.notes.map((note) => note.id))

test('a notebook and an untitled note show their icons, titles and deletion times', async () => {
  const { context, page } = await trash((userId) => [
    bed.service.data.addTrashed(userId, { title: 'Old projects', type: 'folder', deletedAt: DELETED_AT }),
    bed.service.data.addTrashed(userId, { title: '', deletedAt: '2025-11-20T02:45:00.000Z' }),
  ])
  try {
    assert.equal(await page.locator('.trash-header h1').textContent().then((text) => text.trim()), 'Trash')
    assert.equal(await page.locator('.trash-hint').textContent(), 'Notes in trash are permanently deleted after 30 days')
    const rows = page.locator('.trash-item')
    assert.equal(await rows.count(), 2)
    assert.equal(await rows.nth(0).locator('i.pi-folder').count(), 1)
    assert.equal(await rows.nth(1).locator('i.pi-file').count(), 1)
    assert.deepEqual(await rowTitles(page), ['Old projects', 'Untitled'])
    assert.deepEqual(await page.locator('.trash-date').allTextContents(), [
      'Deleted Mar 5, 2025, 09:07 AM',
      'Deleted Nov 19, 2025, 09:45 PM',
    ])
    assert.equal(await rows.nth(0).getByTitle('Restore').locator('.pi-undo').count(), 1)
    assert.equal(await rows.nth(0).getByTitle('Delete permanently').locator('.pi-times').count(), 1)

    await page.locator('.back-btn .pi-arrow-left').click()
    await waitForPath(page, '/')
  } finally {
    await context.close()
  }
})

test('a note with markup in its title shows it as text', async () => {
  const title = '<img src=x onerror="window.__pwned=1"><b>bold</b>'
  const { context, page } = await trash((userId) => bed.service.data.addTrashed(userId, { title }))
  try {
    assert.deepEqual(await rowTitles(page), [title])
    assert.equal(await page.locator('.trash-item img, .trash-item b').count(), 0)
    assert.equal(await page.evaluate(() => window.__pwned), undefined)
  } finally {
    await context.close()
  }
})

test('restoring the last row asks the service, lists the note in the store and empties the trash', async () => {
  const { context, page, seeded: note } = await trash((userId) =>
    bed.service.data.addTrashed(userId, { title: 'Bring me back', deletedAt: DELETED_AT }),
  )
  try {
    await page.getByTitle('Restore').click()
    await page.getByText('Trash is empty').waitFor()
    const restore = bed.service.requests({ method: 'PATCH', path: `/api/notes/${note.id}/restore` })
    assert.equal(restore.length, 1)
    assert.deepEqual(restore[0].json, {})
    assert.ok((await listedIds(page)).includes(note.id))
    assert.equal(bed.service.data.notes.get(note.id).deleted_at, undefined)
  } finally {
    await context.close()
  }
})

test('deleting for good asks the service without a confirmation and leaves the other rows', async () => {
  const { context, page, seeded } = await trash((userId) => [
    bed.service.data.addTrashed(userId, { title: 'Gone for good' }),
    bed.service.data.addTrashed(userId, { title: 'Stays' }),
  ])
  try {
    await page.locator('.trash-item', { hasText: 'Gone for good' }).getByTitle('Delete permanently').click()
    await page.waitForFunction(() => document.querySelectorAll('.trash-item').length === 1)
    assert.deepEqual(await rowTitles(page), ['Stays'])
    assert.equal(bed.service.requests({ method: 'DELETE', path: `/api/notes/${seeded[0].id}/permanent` }).length, 1)
    assert.equal(bed.service.data.notes.has(seeded[0].id), false)
    assert.equal(await page.locator('.p-dialog, .p-confirmdialog').count(), 0)
  } finally {
    await context.close()
  }
})

for (const { action, title, method, suffix } of [
  { action: 'restore', title: 'Restore', method: 'PATCH', suffix: 'restore' },
  { action: 'permanent delete', title: 'Delete permanently', method: 'DELETE', suffix: 'permanent' },
]) {
  test(`a failed ${action} keeps the row and tells the console`, async () => {
    const { context, page, seeded: note, errors } = await trash((userId) =>
      bed.service.data.addTrashed(userId, { title: 'Still here' }),
    )
    try {
      const before = await listedIds(page)
      bed.service.when({ method, path: `/api/notes/${note.id}/${suffix}`, times: 1 }).fail(500)
      await page.getByTitle(title).click()
      await bed.service.waitForRequest({ method, path: `/api/notes/${note.id}/${suffix}` }, { since: 0 })
      await page.locator('.trash-action:not([aria-disabled="true"])').first().waitFor()
      assert.deepEqual(await rowTitles(page), ['Still here'])
      assert.deepEqual(await listedIds(page), before)
      assert.ok(errors.some((text) => text.startsWith('Failed to')), errors.join('\n'))
    } finally {
      await context.close()
    }
  })
}

test('a trash list that cannot be loaded shows why instead of an empty trash', async () => {
  bed.service.when({ method: 'GET', path: '/api/notes/trash', times: 1 }).fail(500, { error: 'Trash is resting' })
  const { context, page } = await trash()
  try {
    const line = page.locator('.trash-error')
    await line.waitFor()
    assert.equal((await line.textContent()).trim(), 'Trash is resting')
    assert.equal(await line.locator('.pi-exclamation-circle').count(), 1)
    assert.equal(await page.getByText('Trash is empty').count(), 0)
  } finally {
    await context.close()
  }
})

test('Restore and Delete permanently name their note, and the row that goes leaves the focus on the next row\'s button, then on the heading', async () => {
  const { context, page } = await trash((userId) => {
    bed.service.data.addTrashed(userId, { title: 'First' })
    bed.service.data.addTrashed(userId, { title: 'Second' })
  })
  try {
    await page.getByRole('button', { name: 'Restore First' }).waitFor()
    assert.equal(await page.getByRole('button', { name: 'Delete Second permanently' }).count(), 1)
    const focusedName = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent.trim())
    const rows = await rowTitles(page)
    await page.getByRole('button', { name: `Restore ${rows[0]}` }).focus()
    await page.keyboard.press('Enter')
    await page.waitForFunction((gone) => ![...document.querySelectorAll('.trash-title')].some((e) => e.textContent === gone), rows[0])
    assert.equal(await focusedName(), `Restore ${rows[1]}`)
    await page.keyboard.press('Enter')
    await page.getByText('Trash is empty').waitFor()
    assert.equal(await page.evaluate(() => document.activeElement?.matches('h1.trash-heading')), true)
  } finally {
    await context.close()
  }
})
