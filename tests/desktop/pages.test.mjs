// The home, trash and public note pages inside the real program (its engine is older than the
// browser of the e2e tests): the recent cards and a quick save, a trash row with its time, and a
// shared note cleaned before it is shown.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome } from './support/harness.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { goTo } from '../support/stores.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

async function waitForPath(page, wanted) {
  await page.waitForFunction((p) => location.pathname === p, wanted, { timeout: 15000 })
}

test('home, trash and public note pages work in the program', async () => {
  const home = makeHome()
  const account = addAccount(service)
  const userId = account.user.id
  const inbox = service.data.inboxOf(userId)
  for (let i = 0; i < 14; i += 1) {
    service.data.makeNote(userId, { title: `Note ${i}`, content: `<p>Body ${i}</p>` }).updated_at = new Date(
      Date.now() - (14 - i) * 3600000,
    ).toISOString()
  }
  service.data.addTrashed(userId, { title: 'Old projects', type: 'folder', deletedAt: '2025-03-05T14:07:00Z' })
  const shared = service.data.addShared(userId, {
    title: '',
    content: '<p>kept text<img src="x" onerror="window.__pwned = 1"></p><form><input value="x"><button>Go</button></form>',
    updatedAt: '2025-03-05T14:07:00Z',
  })
  const program = await launch({ home, env: { TZ: 'America/New_York' } })
  const page = program.main
  try {
    await waitForPath(page, '/login')
    await page.getByLabel('Server URL').fill(service.url)
    await page.getByLabel('Email').fill(account.email)
    await page.getByLabel('Password', { exact: true }).fill(account.password)
    await page.getByRole('button', { name: 'Sign In' }).click()
    await waitForPath(page, '/')

    // Home: the twelve newest notes, newest first, with their snippet and age.
    await page.waitForFunction(() => document.querySelectorAll('.welcome-page .note-card').length === 12, null, { timeout: 15000 })
    const first = page.locator('.welcome-page .note-card').first()
    assert.equal(await first.locator('.note-card-title').textContent(), 'Note 13')
    assert.equal(await first.locator('.note-card-snippet').textContent(), 'Body 13')
    assert.equal(await first.locator('.note-card-age').textContent(), '1h ago')

    await page.locator('.composer').click()
    await page.locator('.composer-input').fill('from the program')
    await page.locator('.composer-input').press('Control+s')
    await page.waitForFunction(() => location.pathname.startsWith('/notes/'), null, { timeout: 15000 })
    const saved = service.notesOf(account.email).find((note) => note.content === '<p>from the program</p>')
    assert.equal(saved?.parent_id, inbox.id)

    // Trash: the row of a notebook with its deletion time in the local time zone.
    await goTo(page, '/trash')
    const row = page.locator('.trash-item')
    await row.waitFor({ timeout: 15000 })
    assert.equal(await row.locator('.trash-title').textContent(), 'Old projects')
    assert.equal(await row.locator('.pi-folder').count(), 1)
    assert.equal(await row.locator('.trash-date').textContent(), 'Deleted Mar 5, 2025, 09:07 AM')

    // A public note: cleaned content, "Untitled", and the time in the same form.
    await goTo(page, `/public/${shared.share_token}`)
    await page.locator('.public-page').waitFor({ timeout: 15000 })
    assert.equal(await page.locator('.public-title').textContent(), 'Untitled')
    assert.equal(await page.locator('.public-meta').textContent(), ' Mar 5, 2025, 09:07 AM')
    const content = page.locator('.public-content')
    assert.ok((await content.textContent()).includes('kept text'))
    assert.equal(await content.locator('form, input, button, [onerror]').count(), 0)
    assert.equal(await content.locator('img').count(), 1)
    assert.equal(await page.evaluate(() => window.__pwned), undefined)
  } finally {
    await program.close()
    home.remove()
  }
})
