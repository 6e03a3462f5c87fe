// The API Keys and MCP Configuration sections of the built app, on a fixed page clock, against
// the fake service and its request log.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { addAccount } from '../support/accounts.mjs'
import { messageOf, openSettings, showTab } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const MIN = 60000
const HOUR = 3600000
const DAY = 86400000
const NOW = Math.floor(Date.now() / 1000) * 1000
const at = (offset) => new Date(NOW + offset).toISOString()
const mark = () => bed.service.log.length
const keyRequests = (since, method) =>
  bed.service.log.slice(since).filter((entry) => entry.path.startsWith('/api/keys') && (!method || entry.method === method))
const card = (page) => page.locator('.settings-card', { has: page.getByRole('heading', { name: 'API Keys' }) })
const row = (page, name) => card(page).locator('.key-row', { has: page.getByText(name, { exact: true }) })

const consoleLines = []

async function keysPage(account) {
  const opened = await openSettings(bed, account)
  opened.page.on('console', (message) => consoleLines.push(message.text()))
  await opened.context.grantPermissions(['clipboard-read', 'clipboard-write'])
  await opened.page.clock.setFixedTime(NOW)
  await showTab(opened.page, 'Plan & Data')
  return opened
}

describe('the key list on a fixed clock', () => {
  let context, page
  const seeded = [
    ['in 90 minutes', at(90 * MIN), 'Expires in 2h', 'Expiring soon', 'soon'],
    ['in 25 hours', at(25 * HOUR), 'Expires in 2d', 'Expiring soon', 'soon'],
    ['in exactly 7 days', at(7 * DAY), 'Expires in 7d', 'Expiring soon', 'soon'],
    ['in 45 days', at(45 * DAY), null, null, 'active'],
    ['3 days past', at(-3 * DAY), 'Expired 3d ago', 'Expired', 'expired'],
    ['40 days past', at(-40 * DAY), null, 'Expired', 'expired'],
    ['never', null, 'Never expires', null, 'never'],
  ]
  before(async () => {
    const account = addAccount(bed.service)
    for (const [name, expiresAt] of seeded) {
      bed.service.data.addApiKey(account.user.id, { name, created_at: at(-2 * HOUR), expires_at: expiresAt, last_used_at: name === 'never' ? at(-5 * MIN) : null })
    }
    ;({ context, page } = await keysPage(account))
    await row(page, 'never').waitFor()
  })
  after(() => context?.close())

  for (const [name, expiresAt, label, badge, status] of seeded) {
    test(`a key expiring ${name}`, async () => {
      const expiry = row(page, name).locator('.key-expiry')
      const dateOf = await page.evaluate((time) => new Date(time).toLocaleDateString(), expiresAt)
      const expected = label ?? (status === 'expired' ? `Expired ${dateOf}` : `Expires ${dateOf}`)
      assert.equal((await expiry.textContent()).trim(), expected)
      assert.equal(await expiry.getAttribute('class'), `key-expiry expiry-${status}`)
      const badges = row(page, name).locator('.key-badge')
      assert.deepEqual((await badges.allTextContents()).map((text) => text.trim()), badge ? [badge] : [])
      const meta = await row(page, name).locator('.key-meta').textContent()
      assert.match(meta, /^vrx_\S+\.\.\. · Created 2h ago/)
      assert.equal(meta.includes('Last used'), name === 'never')
    })
  }
})

describe('creating and revoking', () => {
  let account, context, page
  before(async () => {
    account = addAccount(bed.service)
    ;({ context, page } = await keysPage(account))
    await card(page).getByText('No API keys yet.').waitFor()
  })
  after(() => context?.close())

  const nameField = () => card(page).getByPlaceholder('Key name (e.g. Claude Desktop, VS Code)')
  const generate = () => card(page).getByRole('button', { name: 'Generate' })

  for (const [name, typed, expiry, body] of [
    ['trimmed, 90 days', '  CI key  ', 'Expires in 90 days', { name: 'CI key', expires_in_days: 90 }],
    ['never expires leaves the member out', 'Editor', 'Never expires', { name: 'Editor' }],
    ['150 characters keep 100', 'k'.repeat(150), 'Expires in 30 days', { name: 'k'.repeat(100), expires_in_days: 30 }],
  ]) {
    test(`create: ${name}`, async () => {
      await card(page).getByRole('button', { name: 'Dismiss' }).click().catch(() => {})
      await nameField().fill('')
      await nameField().pressSequentially(typed)
      await card(page).getByLabel('Key expiry').selectOption({ label: expiry })
      const since = mark()
      await generate().click()
      await card(page).locator('.new-key-banner').waitFor()
      const [post] = keyRequests(since, 'POST')
      assert.deepEqual(post.json, body)
      await row(page, body.name).waitFor()
      assert.equal(await nameField().inputValue(), '')
    })
  }

  test('blanks only send nothing', async () => {
    await nameField().fill('   ')
    const since = mark()
    await generate().click()
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)))
    assert.deepEqual(keyRequests(since, 'POST'), [])
  })

  test('the banner: the key, copied, "Copied!" for 2 s; gone after a tab switch, the list asked again', async () => {
    await nameField().fill('Clipboard key')
    const created = bed.service.waitForRequest({ method: 'POST', path: '/api/keys' })
    await generate().click()
    await created
    const banner = card(page).locator('.new-key-banner')
    await banner.getByText("API key created — copy it now, it won't be shown again!").waitFor()
    const key = (await banner.locator('.key-text').textContent()).trim()
    assert.match(key, /^vrx_/)
    await banner.getByTitle('Copy to clipboard').click()
    await banner.getByTitle('Copied!').waitFor()
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), key)
    const copiedAt = Date.now()
    await banner.getByTitle('Copy to clipboard').waitFor({ timeout: 5000 })
    assert.ok(Date.now() - copiedAt >= 1500)

    await showTab(page, 'General')
    const since = mark()
    await showTab(page, 'Plan & Data')
    await bed.service.waitForRequest({ method: 'GET', path: '/api/keys' }, { since })
    await row(page, 'Clipboard key').waitFor()
    assert.equal(await card(page).locator('.new-key-banner').count(), 0)
    const stored = await page.evaluate(() => Object.values(localStorage).join('\n') + Object.values(sessionStorage).join('\n'))
    assert.equal(stored.includes(key), false)
    assert.equal((await page.content()).includes(key), false)
    assert.equal(consoleLines.some((text) => text.includes(key)), false)
  })

  for (const [name, prepare, expected] of [
    ['a 403 with the service text', () => bed.service.when({ method: 'POST', path: '/api/keys' }).fail(403, { error: 'Key limit reached' }), 'Key limit reached'],
    ['a time-out', () => bed.service.when({ method: 'POST', path: '/api/keys' }).hang(), 'Failed to create API key'],
  ]) {
    test(`create refused: ${name}`, async () => {
      const hung = prepare()
      await nameField().fill('Refused key')
      if (name === 'a time-out') await page.clock.install({ time: NOW })
      const since = mark()
      await generate().click()
      if (name === 'a time-out') {
        await bed.service.waitForRequest({ method: 'POST', path: '/api/keys' }, { since })
        await page.clock.runFor(15001)
      }
      const line = messageOf(page, 'API Keys')
      await line.getByText(expected, { exact: true }).waitFor()
      assert.match(await line.getAttribute('class'), /\berror\b/)
      assert.equal(await nameField().inputValue(), 'Refused key')
      hung?.release?.()
    })
  }

  test('revoke only from the dialog: Cancel and the dimming layer send nothing, a failure keeps it open', async () => {
    bed.service.data.addApiKey(account.user.id, { name: 'Old key' })
    await showTab(page, 'General')
    await showTab(page, 'Plan & Data')
    const since = mark()
    const dialog = page.locator('body > .revoke-overlay .revoke-dialog')

    await row(page, 'Old key').getByRole('button', { name: 'Revoke' }).click()
    await dialog.getByText('Revoke API key "Old key"? Any integration using this key will stop working.').waitFor()
    await dialog.getByRole('button', { name: 'Cancel' }).click()
    assert.equal(await dialog.count(), 0)

    await row(page, 'Old key').getByRole('button', { name: 'Revoke' }).click()
    await dialog.click({ position: { x: 5, y: 5 } })
    assert.equal(await dialog.count(), 1)
    await page.locator('.revoke-overlay').click({ position: { x: 5, y: 5 } })
    assert.equal(await dialog.count(), 0)
    assert.deepEqual(keyRequests(since, 'DELETE'), [])

    bed.service.when({ method: 'DELETE', path: /^\/api\/keys\// , times: 1 }).fail(500, { error: 'nope' })
    await row(page, 'Old key').getByRole('button', { name: 'Revoke' }).click()
    await dialog.getByRole('button', { name: 'Revoke' }).click()
    await messageOf(page, 'API Keys').getByText('nope', { exact: true }).waitFor()
    assert.equal(await dialog.count(), 1)

    await dialog.getByRole('button', { name: 'Revoke' }).click()
    await messageOf(page, 'API Keys').getByText('API key "Old key" revoked', { exact: true }).waitFor()
    assert.equal(await dialog.count(), 0)
    assert.equal(keyRequests(since, 'DELETE').length, 2)
    await row(page, 'Old key').waitFor({ state: 'detached' })
  })
})

test('the MCP snippet copies to the Part structure', async () => {
  const { context, page } = await keysPage(addAccount(bed.service))
  try {
    const block = page.locator('.mcp-block')
    await block.getByText('claude_desktop_config.json').waitFor()
    await block.getByTitle('Copy').click()
    await block.getByTitle('Copied!').waitFor()
    const text = await page.evaluate(() => navigator.clipboard.readText())
    assert.equal(text, (await block.locator('.mcp-snippet').textContent()))
    const parsed = JSON.parse(text)
    assert.deepEqual(Object.keys(parsed.mcpServers.velnor), ['url', 'headers'])
    assert.match(parsed.mcpServers.velnor.url, /^https:\/\/[^/]+\/mcp$/)
    assert.deepEqual(parsed.mcpServers.velnor.headers, { Authorization: 'Bearer vrx_your_api_key_here' })
    assert.equal(text.split('\n')[1], '  "mcpServers": {')
  } finally {
    await context.close()
  }
})
