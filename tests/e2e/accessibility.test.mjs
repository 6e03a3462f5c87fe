// axe-core on every page of the built app against the fake service: no finding but the colours
// and the link style, which are the theme's own and only printed; and every control named, as
// the engine names it. Then what a screen reader is told: errors as alerts that appear holding
// their text, confirmations politely, the switches with their state, the title field by its name,
// and nothing hidden in the tree.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { openApp } from './support/app.mjs'
import { settleAnimations } from '../support/animations.mjs'
import { AXE_VERSION, axeViolations, describeViolations, findingLines, splitFindings } from '../support/axe.mjs'
import { badlyNamed, controlNames, exposedNodes } from '../support/controlNames.mjs'
import { addAccount } from '../support/accounts.mjs'
import { withStores } from '../support/stores.mjs'
import { announced, handedToSpeak, recordAnnouncements, regionAround } from './support/announcements.mjs'
import { openNotePage, typeInBody } from './support/notePageApp.mjs'
import { openResetForm, submitNewPassword } from './support/passwordReset.mjs'
import { seededAccount } from '../support/seededAccount.mjs'
import { preparedPage } from './support/session.mjs'
import { openSettings, showTab } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { sessionStorageFor } from '../support/accounts.mjs'

const bed = sharedTestBed()

/** A signed-in page at `path`, once the sidebar's lists are in. */
async function signedInAt(account, path) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  await page.goto(bed.appUrl + path)
  await page.locator('.notes-area .tree-row, .notes-area .note-row').first().waitFor()
  await page.locator('.tag-section').waitFor()
  return { context, page }
}

const VIEWS = [
  {
    name: 'sign-in',
    async open() {
      const { context, page } = await openApp(bed, '/login')
      await page.locator('.login-card form').waitFor()
      return { context, page }
    },
  },
  {
    name: 'home',
    async open({ account }) {
      const opened = await signedInAt(account, '/')
      await opened.page.locator('.recent-grid .note-card').first().waitFor()
      return opened
    },
  },
  {
    name: 'note',
    async open({ account, note }) {
      const opened = await signedInAt(account, `/notes/${note.id}`)
      await opened.page.locator('.note-editor .ProseMirror').waitFor()
      await opened.page.locator('.note-tags .tag-chip').waitFor()
      return opened
    },
  },
  {
    name: 'settings',
    async open({ account }) {
      return openSettings(bed, account)
    },
  },
  {
    name: 'trash',
    async open({ account }) {
      const opened = await signedInAt(account, '/trash')
      await opened.page.locator('.trash-item').waitFor()
      return opened
    },
  },
  {
    name: 'search dialog',
    async open({ account }) {
      const opened = await signedInAt(account, '/')
      await opened.page.keyboard.press('Control+k')
      await opened.page.locator('.search-dialog .search-field').waitFor()
      await opened.page.keyboard.type('alpha')
      await opened.page.locator('.search-result').first().waitFor()
      return opened
    },
  },
]

for (const view of VIEWS) {
  test(`the ${view.name} view: axe ${AXE_VERSION} finds nothing but the theme's colours, and every control has a name`, async () => {
    const { context, page } = await view.open(seededAccount(bed.service))
    try {
      // A finding made in the middle of a transition would move from run to run.
      await settleAnimations(page)
      const { counting, reported } = splitFindings(await axeViolations(page))
      for (const line of findingLines(view.name, reported)) console.log(`reported only: ${line}`)
      assert.deepEqual(counting, [], describeViolations(view.name, counting))
      assert.deepEqual(badlyNamed(await controlNames(context, page)), [], 'controls without a name of words')
    } finally {
      await context.close()
    }
  })
}

const oneNote = (data, userId) => ({ note: data.makeNote(userId, { title: 'Plan', content: '<p>start</p>' }) })

/** Presses `keys` in the settings page's shortcut field, recording. */
async function recordShortcut(page, keys) {
  await page.locator('.shortcut-input').click()
  await page.keyboard.press(keys)
}

/**
 * What appears after an action: `open` makes the page, `act` brings the text; an error must
 * appear as an alert holding its text, a confirmation in a polite status region. `host`: the
 * urgency with which the page hands the text to the host to be spoken, once, or null where it
 * must not (the line took the focus, or the text is not worth saying).
 */
const APPEARING = [
  {
    name: 'a refused sign-in',
    text: 'Invalid email or password',
    polite: false,
    // The line takes the focus and is heard through it.
    host: null,
    open: () => openApp(bed, '/login'),
    async act(page) {
      await page.getByLabel('Email').fill('nobody@example.com')
      await page.getByLabel('Password').fill('wrong password')
      await page.getByRole('button', { name: 'Sign In' }).click()
    },
  },
  {
    name: 'differing passwords on the reset page',
    text: 'Passwords do not match',
    polite: false,
    host: null,
    open: () => openApp(bed, '/login'),
    async act(page) {
      await openResetForm(page, 'token-1')
      await submitNewPassword(page, 'abcdef', 'abcdeg')
    },
  },
  {
    name: 'a shortcut the host refuses',
    text: 'Failed to register shortcut: taken',
    polite: false,
    host: 'assertive',
    open: () => openSettings(bed, addAccount(bed.service), { refusals: { set_quick_note_shortcut: 'taken' } }),
    act: (page) => recordShortcut(page, 'Control+Alt+K'),
  },
  {
    name: 'a shortcut that is not active',
    text: 'This shortcut is not active: HotKey already registered: Ctrl+Alt+K',
    polite: false,
    host: 'assertive',
    open: () => openSettings(bed, addAccount(bed.service)),
    async act(page) {
      await page.evaluate(() => {
        window.__bridge.answers.get_quick_note_shortcut_status = { active: false, error: 'HotKey already registered: Ctrl+Alt+K' }
      })
      await recordShortcut(page, 'Control+Alt+K')
    },
  },
  {
    name: 'a shortcut updated',
    text: 'Shortcut updated to Ctrl+Alt+K',
    polite: true,
    host: 'polite',
    open: () => openSettings(bed, addAccount(bed.service)),
    act: (page) => recordShortcut(page, 'Control+Alt+K'),
  },
  {
    name: 'a refused save',
    text: 'Failed to save: Content too large',
    polite: false,
    host: 'assertive',
    open: () => openNotePage(bed, oneNote),
    async act(page, { made }) {
      bed.service.when({ method: 'PUT', path: `/api/notes/${made.note.id}`, times: 1 }).fail(422, { error: 'Content too large' })
      await typeInBody(page, ' big')
      await page.clock.runFor(1000)
    },
  },
  {
    name: 'a save',
    text: 'Saved',
    polite: true,
    // Not every "Saved" after a pause in typing.
    host: null,
    open: () => openNotePage(bed, oneNote),
    async act(page) {
      await typeInBody(page, ' more')
      await page.clock.runFor(1000)
    },
  },
  {
    name: 'the lost connection',
    text: 'You are offline — viewing cached data',
    polite: false,
    host: 'assertive',
    open: () => openNotePage(bed, oneNote),
    async act(page) {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }) => notes.fetchNotes())
    },
  },
  {
    name: 'the connection back',
    text: 'Reconnected to server',
    polite: true,
    host: 'polite',
    open: () => openNotePage(bed, oneNote),
    async act(page) {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }) => notes.fetchNotes())
      await page.locator('.offline-banner').waitFor()
      bed.service.setUnreachable(false)
      await page.clock.runFor(10000)
    },
  },
]

for (const entry of APPEARING) {
  test(`${entry.name}: "${entry.text}" is told ${entry.polite ? 'politely' : 'as an alert'}`, async () => {
    const opened = await entry.open()
    const { context, page } = opened
    try {
      await page.evaluate(recordAnnouncements)
      await entry.act(page, opened)
      if (entry.polite) {
        assert.deepEqual(await regionAround(page, entry.text), { role: 'status', live: 'polite' })
        const alerts = await page.evaluate((text) => window.__announced.filter((seen) => seen.role === 'alert' && seen.text.includes(text)), entry.text)
        assert.deepEqual(alerts, [], 'not as an alert')
      } else {
        await announced(page, 'alert', entry.text)
      }
      const handed = await handedToSpeak(page)
      assert.deepEqual(
        handed.filter((args) => args.text.includes(entry.text)),
        entry.host ? [{ text: entry.text, urgency: entry.host }] : [],
        `handed to the host: ${JSON.stringify(handed)}`,
      )
    } finally {
      await context.close()
    }
  })
}

test('the switches read as checked or not; the title field is named "Title", also with a title typed', async () => {
  const { account, note } = seededAccount(bed.service)
  const { context, page } = await openSettings(bed, account, { answers: { get_start_minimized: false } })
  try {
    const switches = async () =>
      (await exposedNodes(context, page))
        .filter((node) => !['StaticText', 'InlineTextBox'].includes(node.role) && ['Run at Startup', 'Start Minimized', 'Publish to web'].includes(node.name))
        .map(({ role, name, checked }) => ({ role, name, checked }))
    await page.getByLabel('Start Minimized').waitFor()
    assert.deepEqual(await switches(), [
      { role: 'checkbox', name: 'Run at Startup', checked: 'true' },
      { role: 'checkbox', name: 'Start Minimized', checked: 'false' },
    ])

    await page.goto(`${bed.appUrl}/notes/${note.id}`)
    const title = page.locator('textarea.note-title')
    await title.waitFor()
    await title.fill('Plan for the week')
    const titles = (await exposedNodes(context, page)).filter((node) => node.role === 'textbox' && node.name === 'Title')
    assert.equal(titles.length, 1)

    await page.locator('.note-action[title="Share"]').click()
    await page.locator('.share-switch').waitFor()
    assert.deepEqual(await switches(), [{ role: 'checkbox', name: 'Publish to web', checked: 'false' }])
    await page.locator('.share-switch').click()
    await page.locator('.share-switch[aria-checked="true"]').waitFor()
    assert.deepEqual(await switches(), [{ role: 'checkbox', name: 'Publish to web', checked: 'true' }])
  } finally {
    await context.close()
  }
})

test('the quick note\'s "Saved to Inbox" is out of the tree until a save succeeds', async () => {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, addAccount(bed.service)))
  try {
    await page.goto(bed.appUrl + '/quick-note.html')
    const tells = async () => (await exposedNodes(context, page)).some((node) => node.name.includes('Saved to Inbox'))
    assert.equal(await tells(), false)
    await page.locator('#noteContent').fill('Tea')
    await page.keyboard.press('Control+Enter')
    await page.locator('#savedToast.visible').waitFor()
    assert.equal(await tells(), true)
  } finally {
    await context.close()
  }
})

/**
 * A submit that fails: `open` makes the page, `act` submits; the error line `text` must have the
 * focus (this engine speaks a focus move, not an alert), and each of `fields` (by label) must be
 * marked invalid with the line as its description.
 */
const FAILED_SUBMITS = [
  {
    name: 'a refused sign-in',
    text: 'Invalid email or password',
    fields: ['Email', 'Password'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      await page.getByLabel('Email').fill('nobody@example.com')
      await page.getByLabel('Password').fill('wrong password')
      await page.getByLabel('Password').press('Enter')
    },
  },
  {
    name: 'a refused registration',
    text: 'Invalid or already used invite code',
    fields: ['Invite Code', 'Email', 'Password'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      await page.getByRole('link', { name: 'Create one' }).click()
      await page.getByLabel('Invite Code').fill('NOSUCH')
      await page.getByLabel('Email').fill('new@example.com')
      await page.getByLabel('Password').fill('secret-1')
      // Enter in the form keeps the focus in its field: only the rule moves it to the line.
      await page.getByLabel('Password').press('Enter')
    },
  },
  {
    name: 'a refused reset link',
    text: 'Mail is down',
    fields: ['Email'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      bed.service.when({ method: 'POST', path: '/api/auth/forgot-password', times: 1 }).fail(503, { error: 'Mail is down' })
      await page.getByRole('link', { name: 'Forgot password?' }).click()
      await page.getByLabel('Email').fill('someone@example.com')
      await page.getByLabel('Email').press('Enter')
    },
  },
  {
    name: 'differing passwords on the reset page',
    text: 'Passwords do not match',
    fields: ['New Password', 'Confirm Password'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      await openResetForm(page, 'token-1')
      await submitNewPassword(page, 'abcdef', 'abcdeg')
    },
  },
  {
    name: 'a refused revocation in the device-limit panel',
    text: 'Device is gone',
    fields: [],
    open: () => openApp(bed, '/login'),
    async act(page) {
      const devices = ['Laptop', 'Phone'].map((name) => ({ device_name: name, device_type: 'desktop' }))
      const account = addAccount(bed.service, { maxDevices: 2, devices })
      const asked = bed.service.when({ method: 'DELETE', path: `/api/auth/devices/${account.user.devices[1].id}`, times: 1 }).hang()
      await page.getByLabel('Email').fill(account.email)
      await page.getByLabel('Password').fill(account.password)
      await page.getByLabel('Password').press('Enter')
      await page.locator('.device-row', { hasText: 'Phone' }).getByRole('button', { name: 'Revoke & sign in' }).press('Enter')
      // While the revocation is asked the user goes on to Cancel: the refusal still takes the
      // focus from there, where the focus has not fallen to the page.
      await page.getByRole('button', { name: 'Revoking…' }).waitFor()
      await page.getByRole('link', { name: 'Cancel' }).focus()
      asked.release({ status: 404, body: { error: 'Device is gone' } })
    },
  },
  {
    name: 'an invalid server address in Settings',
    text: 'Invalid URL format',
    fields: ['Server URL'],
    open: () => openSettings(bed, addAccount(bed.service)),
    async act(page) {
      await page.locator('#settings-server-url').fill('ftp://example.org')
      await page.locator('#settings-server-url').press('Enter')
    },
  },
  // The program's own checks, where the engine's validation bubble would have said nothing.
  {
    name: 'a server address that is no address in Settings',
    text: 'Enter a URL that starts with http:// or https://',
    fields: ['Server URL'],
    open: () => openSettings(bed, addAccount(bed.service)),
    async act(page) {
      await page.locator('#settings-server-url').fill('not a url')
      await page.locator('#settings-server-url').press('Enter')
    },
  },
  {
    name: 'a malformed email on the sign-in page',
    text: 'Enter a valid email address',
    fields: ['Email', 'Password'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      await page.getByLabel('Email').fill('not-an-address')
      await page.getByLabel('Password').fill('secret-1')
      await page.getByLabel('Password').press('Enter')
    },
  },
  {
    name: 'an empty email on the forgot-password page',
    text: 'Enter a valid email address',
    fields: ['Email'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      await page.getByRole('link', { name: 'Forgot password?' }).click()
      await page.getByLabel('Email').press('Enter')
    },
  },
  {
    name: 'an empty new password on the reset page',
    text: 'Enter new password',
    fields: ['New Password', 'Confirm Password'],
    open: () => openApp(bed, '/login'),
    async act(page) {
      await openResetForm(page, 'token-1')
      await page.getByLabel('New Password').press('Enter')
    },
  },
  {
    name: 'differing new passwords in Settings',
    text: 'New passwords do not match',
    fields: ['New Password', 'Confirm New Password'],
    async open() {
      const opened = await openSettings(bed, addAccount(bed.service))
      await showTab(opened.page, 'Account')
      return opened
    },
    async act(page) {
      await page.locator('#settings-current-password').fill('secret-1')
      await page.locator('#settings-new-password').fill('abcdef')
      await page.locator('#settings-confirm-password').fill('abcdeg')
      await page.getByRole('button', { name: 'Update Password' }).click()
    },
  },
]

for (const entry of FAILED_SUBMITS) {
  test(`${entry.name}: the error line "${entry.text}" takes the focus${entry.fields.length ? ' and describes the invalid fields' : ''}; axe finds nothing new`, async () => {
    const { context, page } = await entry.open()
    try {
      await entry.act(page)
      await page.waitForFunction((text) => document.activeElement?.textContent.includes(text), entry.text)
      const line = await page.evaluate(() => ({ id: document.activeElement.id, role: document.activeElement.getAttribute('role') }))
      assert.equal(line.role, 'alert')
      for (const label of entry.fields) {
        const field = page.getByLabel(label, { exact: true })
        assert.equal(await field.getAttribute('aria-invalid'), 'true', `${label} is invalid`)
        assert.equal(await field.getAttribute('aria-describedby'), line.id, `${label} is described by the error`)
      }
      const nodes = await exposedNodes(context, page)
      const describedBy = (name) => nodes.some((node) => node.name === name && node.description.includes(entry.text))
      for (const label of entry.fields) assert.ok(describedBy(label), `${label} has the error as its description`)
      // The engine's focus event tells the focused object's name and description.
      assert.ok(nodes.some((node) => node.role === 'alert' && node.description.includes(entry.text)), 'the line describes itself')
      await settleAnimations(page)
      const { counting } = splitFindings(await axeViolations(page))
      assert.deepEqual(counting, [], describeViolations(`${entry.name}, its error shown`, counting))
    } finally {
      await context.close()
    }
  })
}
