// The Account, Plan & Data and Danger Zone sections of the settings page in the built app,
// against the fake service and its request log.
import assert from 'node:assert/strict'
import { randomUUID } from 'node:crypto'
import { after, before, describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { waitForPath } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { goTo, readState, readStorage } from '../support/stores.mjs'
import { messageOf, openSettings, showTab } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const GB = 1024 ** 3
const HOSTILE = '<img src=x onerror=window.__x=1>'
const mark = () => bed.service.log.length
const sent = (since) => bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
const cardOf = (page, title) => page.locator('.settings-card', { has: page.getByRole('heading', { name: title }) })

/** Leaves the page and comes back: a new visit, which loads plan, devices and invitation again. */
async function revisit(page) {
  await goTo(page, '/')
  await goTo(page, '/settings')
  await page.locator('.version-text').waitFor()
}

describe('account forms', () => {
  let account, context, page
  before(async () => {
    account = addAccount(bed.service)
    ;({ context, page } = await openSettings(bed, account))
    await showTab(page, 'Account')
  })
  after(() => context?.close())

  const password = (label) => cardOf(page, 'Change Password').getByLabel(label, { exact: true })

  for (const [name, fields, prepare, text] of [
    ['a mismatch is named first, even when short', ['old', 'abc', 'abd'], null, 'New passwords do not match'],
    ['5 characters are too few', ['old', 'abcde', 'abcde'], null, 'Password must be at least 6 characters'],
    ['a wrong current password shows the service\'s text', ['wrong', 'abcdef', 'abcdef'], null, 'Wrong password'],
    ['a 500 without a body shows "HTTP 500"', [null, 'abcdef', 'abcdef'], () => bed.service.when({ path: '/api/auth/password' }).respond({ status: 500, body: '' }), 'HTTP 500'],
  ]) {
    test(`password: ${name}`, async () => {
      prepare?.()
      const [current, next, confirm] = fields
      await password('Current Password').fill(current ?? account.password)
      await password('New Password').fill(next)
      await password('Confirm New Password').fill(confirm)
      const since = mark()
      await page.getByRole('button', { name: 'Update Password' }).click()
      const line = messageOf(page, 'Change Password')
      await line.getByText(text, { exact: true }).waitFor()
      assert.match(await line.getAttribute('class'), /\berror\b/)
      assert.equal(await password('New Password').inputValue(), next)
      const requests = sent(since).filter((entry) => entry.path === '/api/auth/password')
      assert.equal(requests.length, text.startsWith('New') || text.startsWith('Password must') ? 0 : 1)
    })
  }

  test('password: a right one is changed and the fields are emptied', async () => {
    await password('Current Password').fill(account.password)
    await password('New Password').fill('brand new')
    await password('Confirm New Password').fill('brand new')
    await page.getByRole('button', { name: 'Update Password' }).click()
    await messageOf(page, 'Change Password').getByText('Password updated successfully').waitFor()
    assert.equal(await password('Current Password').inputValue(), '')
    assert.equal(account.user.password, 'brand new')
    account.user.password = account.password
  })

  test('display name and email: saved, and the current email follows', async () => {
    await page.getByLabel('Display Name').fill('Renamed')
    await cardOf(page, 'Profile').getByRole('button', { name: 'Save' }).click()
    await messageOf(page, 'Profile').getByText('Display name updated').waitFor()
    assert.equal(JSON.parse(await readStorage(page, StorageKeys.user)).display_name, 'Renamed')

    const email = cardOf(page, 'Change Email')
    await email.getByLabel('New Email').fill('changed@velnor.example')
    await email.getByLabel('Current Password').fill('wrong')
    await email.getByRole('button', { name: 'Update Email' }).click()
    await messageOf(page, 'Change Email').getByText('Wrong password').waitFor()
    assert.equal(await email.getByLabel('New Email').inputValue(), 'changed@velnor.example')
    await email.getByLabel('Current Password').fill(account.password)
    await email.getByRole('button', { name: 'Update Email' }).click()
    await messageOf(page, 'Change Email').getByText('Email updated successfully').waitFor()
    await email.locator('strong', { hasText: 'changed@velnor.example' }).waitFor()
    assert.equal(await email.getByLabel('New Email').inputValue(), '')
  })
})

describe('invitation', () => {
  const invite = (page) => cardOf(page, 'Invite a Friend')

  test('none yet (404): the generate button and no error; generating shows code and link', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await showTab(page, 'Account')
      await invite(page).getByRole('button', { name: 'Generate Invite Code' }).waitFor()
      assert.equal(await invite(page).locator('.msg').count(), 0)
      const since = mark()
      await invite(page).getByRole('button', { name: 'Generate Invite Code' }).click()
      await invite(page).locator('.status-badge', { hasText: 'pending' }).waitFor()
      const post = sent(since).find((entry) => entry.method === 'POST')
      assert.equal(post.path, '/api/invitations/user/')
      assert.equal(post.body, '')
      assert.match(await invite(page).locator('.invite-link').innerText(), /invite=/)
    } finally {
      await context.close()
    }
  })

  test('pending: the code, the link and its copy button', async () => {
    const account = addAccount(bed.service)
    bed.service.data.setUserInvitation(account.user.id, { status: 'pending', invite_code: 'CODE-42' })
    const { context, page } = await openSettings(bed, account)
    try {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'])
      await showTab(page, 'Account')
      await invite(page).locator('code', { hasText: 'CODE-42' }).waitFor()
      await invite(page).getByTitle('Copy link').click()
      await invite(page).locator('.pi-check').waitFor()
      assert.match(await page.evaluate(() => navigator.clipboard.readText()), /invite=CODE-42$/)
    } finally {
      await context.close()
    }
  })

  test('used: the badge and the date, neither code nor link', async () => {
    const account = addAccount(bed.service)
    bed.service.data.setUserInvitation(account.user.id, { status: 'used', invite_code: 'SPENT', used_at: '2026-03-04T10:00:00Z' })
    const { context, page } = await openSettings(bed, account)
    try {
      await showTab(page, 'Account')
      await invite(page).locator('.status-badge', { hasText: 'used' }).waitFor()
      assert.equal(await invite(page).getByText('Used', { exact: true }).count(), 1)
      assert.match(await invite(page).locator('.invite-value').innerText(), /2026/)
      assert.equal(await invite(page).getByText('SPENT').count(), 0)
      assert.equal(await invite(page).getByTitle('Copy link').count(), 0)
    } finally {
      await context.close()
    }
  })

  test('a failed load (500) shows the error above the generate button', async () => {
    bed.service.when({ path: '/api/invitations/user/me' }).fail(500, { error: 'Invitations are down' })
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await showTab(page, 'Account')
      await invite(page).locator('.msg.error', { hasText: 'Invitations are down' }).waitFor()
      await invite(page).getByRole('button', { name: 'Generate Invite Code' }).waitFor()
    } finally {
      await context.close()
    }
  })
})

describe('plan and devices', () => {
  test('usage 0, 69, 70 and 95 % with their bars and sizes', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await openSettings(bed, account)
    try {
      for (const [used, limit, width, bar, sizes] of [
        [0, 2 * GB, '0%', 'bar-green', '0 B / 2 GB'],
        [690, 1000, '69%', 'bar-green', '690 B / 1000 B'],
        [1536 * 70, 1536 * 100, '70%', 'bar-yellow', '105 KB / 150 KB'],
        [950 * GB, 1000 * GB, '95%', 'bar-red', '950 GB / 1000 GB'],
        [5, 0, '0%', 'bar-green', '5 B / 0 B'],
      ]) {
        bed.service.data.setPlan(account.user.id, { plan: 'pro', usage: { storage_bytes: used }, limits: { storage_bytes: limit, features: ['api_access'] } })
        await revisit(page)
        await showTab(page, 'Plan & Data')
        const fill = page.locator('.storage-fill')
        await fill.waitFor({ state: 'attached' })
        assert.equal(await fill.evaluate((element) => element.style.width), width, `${used} of ${limit}`)
        assert.match(await fill.getAttribute('class'), new RegExp(`\\b${bar}\\b`))
        assert.equal((await page.locator('.storage-sizes').innerText()).trim(), sizes)
        assert.equal(await page.locator('.plan-badge.plan-pro').innerText(), 'Pro')
        assert.equal((await page.locator('.feature-tag').innerText()).trim().toLowerCase(), 'api access')
      }
    } finally {
      await context.close()
    }
  })

  test('device rows: this device, a fallback name, no "Last active" without a time; a revoke', async () => {
    const account = addAccount(bed.service, {
      devices: [{ device_name: 'Laptop', device_type: 'desktop', last_used_at: new Date(Date.now() - 3 * 3600000 - 60000).toISOString() }],
    })
    account.user.devices.push({ id: randomUUID(), device_name: '', device_type: '' })
    const { context, page } = await openSettings(bed, account)
    try {
      await showTab(page, 'Plan & Data')
      const rows = page.locator('.device-row')
      await page.waitForFunction(() => document.querySelectorAll('.device-row').length === 3)
      const laptop = rows.filter({ hasText: 'Laptop' })
      assert.equal((await laptop.locator('.device-last').innerText()).trim(), 'Last active 3h ago')
      assert.equal(await laptop.locator('.pi-desktop').count(), 1)
      const unknown = rows.filter({ hasText: 'Unknown' })
      assert.equal(await unknown.locator('.device-last').count(), 0)
      assert.equal(await unknown.locator('.pi-globe').count(), 1)
      const current = rows.filter({ hasText: 'This device' })
      assert.equal((await current.locator('.device-name').innerText()).trim(), 'Desktop')
      assert.equal(await current.getByRole('button', { name: 'Revoke' }).count(), 0)

      const laptopId = account.user.devices.find((device) => device.device_name === 'Laptop').id
      // The button names the device it acts on; its text stays "Revoke".
      await laptop.getByRole('button', { name: 'Revoke Laptop', exact: true }).click()
      await page.waitForFunction(() => document.querySelectorAll('.device-row').length === 2)
      assert.equal(bed.service.requests({ method: 'DELETE', path: `/api/account/devices/${laptopId}` }).length, 1)
      assert.ok(!account.user.devices.some((device) => device.id === laptopId))
    } finally {
      await context.close()
    }
  })

  test('a device name and a plan feature from the service are shown as text only', async () => {
    const account = addAccount(bed.service, { devices: [{ device_name: HOSTILE, device_type: 'mobile' }] })
    bed.service.data.setPlan(account.user.id, { plan: HOSTILE, usage: { storage_bytes: 1 }, limits: { storage_bytes: 10, features: [HOSTILE] } })
    const { context, page } = await openSettings(bed, account)
    try {
      await showTab(page, 'Plan & Data')
      await page.locator('.device-name', { hasText: HOSTILE }).waitFor()
      // Underscores of a feature key read as blanks.
      assert.equal((await page.locator('.feature-tag').textContent()).trim(), HOSTILE.replace(/_/g, ' '))
      assert.equal(await page.locator('.plan-badge').textContent(), HOSTILE)
      assert.equal(await page.locator('.settings-page img').count(), 0)
      assert.equal(await page.evaluate(() => window.__x), undefined)
    } finally {
      await context.close()
    }
  })
})

describe('danger zone', () => {
  test('a wrong deletion password keeps the form and its password', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await openSettings(bed, account)
    try {
      await showTab(page, 'Danger Zone')
      await page.getByRole('button', { name: 'Delete My Account' }).click()
      await page.getByLabel('Password').fill('not it')
      await page.getByRole('button', { name: 'Confirm Delete' }).click()
      await messageOf(page, 'Delete Account').getByText('Wrong password').waitFor()
      assert.equal(await page.getByLabel('Password').inputValue(), 'not it')
      assert.ok(bed.service.data.users.has(account.user.id))
      await page.getByRole('button', { name: 'Cancel' }).click()
      await page.getByRole('button', { name: 'Delete My Account' }).waitFor()
    } finally {
      await context.close()
    }
  })

  test('a deletion removes this device\'s copies of the account and lands on "/login"', async () => {
    const account = addAccount(bed.service)
    const id = account.user.id
    const note = bed.service.data.makeNote(id, { title: 'Private' })
    const { context, page } = await openSettings(bed, account, {
      storage: {
        [StorageKeys.aiConsentPrefix + id]: 'true',
        [StorageKeys.accountStashPrefix + id]: '{"queue":[],"notes":{}}',
        [StorageKeys.offlineMutations]: JSON.stringify([{ action: 'update', noteId: note.id }]),
        [cachedNoteKey(note.id)]: JSON.stringify({ ...note, content: 'queued' }),
        [StorageKeys.refusedNotes]: JSON.stringify([note.id]),
        [StorageKeys.cachedTags]: '[{"id":"t1","name":"work"}]',
      },
    })
    try {
      await page.waitForFunction((key) => localStorage.getItem(key) !== null, StorageKeys.cachedNotes)
      await showTab(page, 'Danger Zone')
      await page.getByRole('button', { name: 'Delete My Account' }).click()
      await page.getByLabel('Password').fill(account.password)
      await page.getByRole('button', { name: 'Confirm Delete' }).click()
      await messageOf(page, 'Delete Account').getByText('Account deleted. Redirecting...').waitFor()
      // The session's own keys go with the sign-out that follows.
      const left = () => page.evaluate(() => Object.keys(localStorage).filter((key) => key.startsWith('velnor_')))
      assert.deepEqual(await left(), [StorageKeys.sessionServer])
      assert.deepEqual(await readState(page, ({ notes, tags }) => [notes.notes.length, tags.tags.length]), [0, 0])
      await waitForPath(page, '/login')
      assert.equal(await readStorage(page, StorageKeys.accessToken), null)
      assert.deepEqual(await left(), [])
      assert.equal(bed.service.data.users.has(id), false)
    } finally {
      await context.close()
    }
  })

  test('signing out sends nothing and lands on "/login"', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await showTab(page, 'Danger Zone')
      await page.waitForFunction(() => !document.querySelector('.plan-loading'))
      const since = mark()
      await page.getByRole('button', { name: 'Sign Out' }).click()
      await waitForPath(page, '/login')
      assert.deepEqual(sent(since).map((entry) => entry.path), [])
      assert.equal(await readStorage(page, StorageKeys.refreshToken), null)
    } finally {
      await context.close()
    }
  })
})
