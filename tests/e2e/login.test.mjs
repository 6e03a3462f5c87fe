// The sign-in page: sign-in, registration with an invitation, the device-limit panel and the
// password reset, in the built app against the fake service.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { openApp, waitForPath } from './support/app.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { readStorage } from '../support/stores.mjs'
import { continueWithToken, openResetForm, submitNewPassword } from './support/passwordReset.mjs'
import { preparedPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

async function fillSignIn(page, { email, password }) {
  await page.getByLabel('Email').fill(email)
  await page.getByLabel('Password', { exact: true }).fill(password)
}

describe('signing in', () => {
  test('with the right password, after typing the server address, the app opens at "/"', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await openApp(bed, '/login', { [StorageKeys.serverUrl]: '' })
    try {
      await page.getByLabel('Server URL').fill(`  ${bed.service.url}/// `)
      await fillSignIn(page, account)
      await page.getByRole('button', { name: 'Sign In' }).click()
      await waitForPath(page, '/')
      assert.equal(await readStorage(page, StorageKeys.serverUrl), bed.service.url)
      const login = bed.service.requests({ path: '/api/auth/login' }).at(-1)
      assert.deepEqual(login.json, { email: account.email, password: account.password, device_name: 'Desktop', device_type: 'desktop' })
    } finally {
      await context.close()
    }
  })

  test('a wrong password shows the service\'s error text and keeps the fields', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await openApp(bed, '/login')
    try {
      await fillSignIn(page, { email: account.email, password: 'wrong' })
      await page.getByRole('button', { name: 'Sign In' }).click()
      await page.getByText('Invalid email or password').waitFor()
      assert.equal(await page.getByLabel('Email').inputValue(), account.email)
      assert.equal(new URL(page.url()).pathname, '/login')
    } finally {
      await context.close()
    }
  })

  test('opening /login with a stored session goes straight to "/"', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await openApp(bed, '/login', sessionStorageFor(bed.service, account))
    try {
      await waitForPath(page, '/')
    } finally {
      await context.close()
    }
  })
})

describe('what the sign-in page holds', () => {
  // The files a signed-in start shows first and the worker that warms the notebooks' collation.
  const SIGNED_IN_START = /\/assets\/(DefaultLayout|WelcomePage|collationWarmup)-[^/]*\.(js|css)$/
  const startFiles = (urls) => [...new Set(urls.filter((url) => SIGNED_IN_START.test(url)).map((url) => url.split('/').pop().split('-')[0]))].sort()

  // A page of the app at `path` whose requests (its worker's too) are listed from the first.
  async function watchedApp(path, storage = {}) {
    const { context, page } = await preparedPage(bed.browser, bed.appUrl, { [StorageKeys.serverUrl]: bed.service.url, ...storage })
    const requests = []
    context.on('request', (request) => requests.push(request.url()))
    await page.goto(bed.appUrl + path)
    await page.waitForLoadState('networkidle')
    return { context, page, requests }
  }

  test("none of the signed-in start's files load until the user signs in, then they load while the service answers", async () => {
    const account = addAccount(bed.service)
    const { context, page, requests } = await watchedApp('/login')
    try {
      await page.locator('.login-page').waitFor()
      assert.deepEqual(startFiles(requests), [])
      assert.equal(await page.locator('head link[rel="modulepreload"][href*="/DefaultLayout-"]').count(), 0)

      let answered = null
      page.on('response', (response) => {
        if (response.url().endsWith('/api/auth/login')) answered ??= requests.length
      })
      await fillSignIn(page, account)
      await page.getByRole('button', { name: 'Sign In' }).click()
      await waitForPath(page, '/')
      await page.locator('.welcome-page').waitFor()
      assert.ok(answered !== null)
      assert.deepEqual(startFiles(requests.slice(0, answered)), ['DefaultLayout', 'WelcomePage', 'collationWarmup'])
    } finally {
      await context.close()
    }
  })

  for (const { density, copy } of [
    { density: 1, copy: 'notes_icon_64.png' },
    { density: 2, copy: 'notes_icon_128.png' },
  ]) {
    test(`the card's 48-pixel icon comes from ${copy} at ${density}x pixel density`, async () => {
      const { context, page } = await openApp(bed, '/login', {}, { deviceScaleFactor: density })
      try {
        const icon = page.locator('.login-icon img')
        await icon.evaluate((img) => img.decode())
        assert.equal(await icon.getAttribute('src'), '/notes_icon.png')
        assert.equal(new URL(await icon.evaluate((img) => img.currentSrc)).pathname, `/${copy}`)
      } finally {
        await context.close()
      }
    })
  }

  test('a start with a stored session asks for them beside the entry', async () => {
    const account = addAccount(bed.service)
    const { context, page, requests } = await watchedApp('/', sessionStorageFor(bed.service, account))
    try {
      assert.equal(await page.locator('head link[rel="modulepreload"][href*="/DefaultLayout-"]').count(), 1)
      assert.deepEqual(startFiles(requests), ['DefaultLayout', 'WelcomePage', 'collationWarmup'])
    } finally {
      await context.close()
    }
  })
})

describe('registration', () => {
  test('an invitation link opens the registration, checks the code and creates the account', async () => {
    const code = `INV${Date.now()}`
    bed.service.addInvitation(code)
    const email = `new-${Date.now()}@velnor.example`
    const since = bed.service.log.length
    const { context, page } = await openApp(bed, `/login?invite=${code}`)
    try {
      await page.getByRole('heading', { name: 'Create Account' }).waitFor()
      assert.equal(await page.getByLabel('Invite Code').inputValue(), code)
      await page.locator('.invite-valid').waitFor()
      const checks = bed.service.log.slice(since).filter((entry) => entry.path === '/api/invitations/validate')
      assert.ok(checks.length >= 1)
      assert.equal(checks[0].query.code, code)
      assert.equal(checks[0].headers.authorization, undefined)

      await page.getByLabel('Display Name').fill('New Person')
      await page.getByLabel('Email').fill(email)
      await page.getByLabel('Password', { exact: true }).fill('secret1')
      await page.getByRole('button', { name: 'Create Account' }).click()
      await waitForPath(page, '/')
      const register = bed.service.requests({ path: '/api/auth/register' }).at(-1)
      assert.deepEqual(register.json, {
        email,
        password: 'secret1',
        display_name: 'New Person',
        invite_code: code,
        device_name: 'Desktop',
        device_type: 'desktop',
      })
      assert.equal(bed.service.data.invitations.get(code).status, 'used')
    } finally {
      await context.close()
    }
  })

  test('a code is checked 500 ms after its sixth character; an unknown one is shown as invalid', async () => {
    const { context, page } = await openApp(bed, '/login')
    try {
      await page.clock.install()
      await page.clock.pauseAt(new Date(Date.now() + 1000))
      await page.getByRole('link', { name: 'Create one' }).click()
      const since = bed.service.log.length
      const checks = () => bed.service.log.slice(since).filter((entry) => entry.path === '/api/invitations/validate')
      await page.getByLabel('Invite Code').fill('ABCDE')
      await page.clock.runFor(1000)
      await page.getByLabel('Invite Code').fill('ABCDEF')
      await page.clock.runFor(499)
      assert.equal(checks().length, 0)
      await page.clock.runFor(1)
      await page.getByText('Invalid or already used invite code').waitFor()
      assert.deepEqual(checks().map((entry) => entry.query.code), ['ABCDEF'])
    } finally {
      await context.close()
    }
  })
})

describe('device limit', () => {
  test('a refusal lists the devices; revoking one signs in', async () => {
    const devices = ['Laptop', 'Phone', 'Tablet'].map((name) => ({ device_name: name, device_type: name === 'Laptop' ? 'desktop' : 'mobile' }))
    const account = addAccount(bed.service, { maxDevices: 3, devices })
    const { context, page } = await openApp(bed, '/login')
    try {
      await fillSignIn(page, account)
      await page.getByRole('button', { name: 'Sign In' }).click()
      await page.getByText('Device limit reached (3 of 3). Revoke a device to sign in here.').waitFor()
      assert.deepEqual(await page.locator('.device-name').allTextContents(), ['Laptop', 'Phone', 'Tablet'])
      assert.match(await page.locator('.device-line').first().textContent(), /^desktop · last active /)

      const phone = account.user.devices[1]
      await page.locator('.device-row', { hasText: 'Phone' }).getByRole('button', { name: 'Revoke & sign in' }).click()
      await waitForPath(page, '/')
      const revoke = bed.service.requests({ method: 'DELETE', path: `/api/auth/devices/${phone.id}` })
      assert.equal(revoke.length, 1)
      assert.match(revoke[0].headers.authorization, /^Bearer .+/)
      assert.ok(!account.user.devices.some((device) => device.id === phone.id))
    } finally {
      await context.close()
    }
  })
})

describe('password reset', () => {
  test('a reset link is asked for, the token pasted and the new password takes effect', async () => {
    const account = addAccount(bed.service)
    const token = `reset-${Date.now()}`
    bed.service.addResetToken(token, account.email)
    const { context, page } = await openApp(bed, '/login')
    try {
      await page.getByRole('link', { name: 'Forgot password?' }).click()
      await page.getByRole('heading', { name: 'Forgot Password' }).waitFor()
      await page.getByLabel('Email').fill(account.email)
      await page.getByRole('button', { name: 'Send Reset Link' }).click()
      await page.getByText('If an account with that email exists, a password reset link has been sent. Check your inbox.').waitFor()
      assert.deepEqual(bed.service.requests({ path: '/api/auth/forgot-password' }).at(-1).json, { email: account.email })

      await continueWithToken(page, token)

      const since = bed.service.log.length
      const checks = [
        { password: 'abcdef', confirm: 'abcdeg', message: 'Passwords do not match' },
        { password: 'abcde', confirm: 'abcde', message: 'Password must be at least 6 characters' },
        { password: 'abcd', confirm: 'abcde', message: 'Passwords do not match' },
      ]
      for (const { password, confirm, message } of checks) {
        await submitNewPassword(page, password, confirm)
        await page.locator('.reset-message', { hasText: message }).waitFor()
      }
      assert.equal(bed.service.log.slice(since).filter((entry) => entry.path === '/api/auth/reset-password').length, 0)

      await submitNewPassword(page, 'brand-new')
      await page.getByText('Password reset successfully! You can now sign in.').waitFor()
      assert.equal(await page.getByRole('button', { name: 'Reset Password' }).isDisabled(), true)

      await page.getByRole('link', { name: 'Back to Sign In' }).click()
      await fillSignIn(page, { email: account.email, password: 'brand-new' })
      await page.getByRole('button', { name: 'Sign In' }).click()
      await waitForPath(page, '/')
    } finally {
      await context.close()
    }
  })

  test('a refused reset shows the service\'s error text', async () => {
    const { context, page } = await openApp(bed, '/login')
    try {
      await openResetForm(page, 'not-a-token')
      await submitNewPassword(page, 'abcdef')
      await page.locator('.reset-error', { hasText: 'Invalid or expired reset token' }).waitFor()
    } finally {
      await context.close()
    }
  })
})

describe('a short window', () => {
  // Playwright's click scrolls the control into view as a user would and fails where it cannot be
  // reached or another element would take the pointer there.
  test('at 1024 x 520 every view\'s last controls are reached by scrolling the page', async () => {
    const { context, page } = await openApp(bed, '/login', {}, { viewport: { width: 1024, height: 520 } })
    try {
      await page.getByRole('link', { name: 'Create one' }).click()
      await page.getByRole('heading', { name: 'Create Account' }).waitFor()
      await page.getByRole('button', { name: 'Create Account' }).click({ trial: true })
      await page.getByRole('link', { name: 'Sign in' }).click()
      await openResetForm(page, 'a-token')
      await page.getByRole('button', { name: 'Reset Password' }).click({ trial: true })
      await page.getByRole('link', { name: 'Back to Sign In' }).click()
      await page.getByRole('heading', { name: 'Sign In' }).waitFor()
    } finally {
      await context.close()
    }
  })
})
