// The settings page's frame, General tab and footer in the built app, with the bridge stub for
// the host and the fake service's request log.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { waitForPath } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { goTo, readStorage } from '../support/stores.mjs'
import { clearHostCalls, hostCalls, messageOf, openSettings, showTab } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const MOUNT_READS = ['plugin:app|version', 'get_quick_note_shortcut', 'plugin:autostart|is_enabled', 'get_start_minimized']
const shortcutField = (page) => page.locator('.shortcut-input')
const switchNamed = (page, name) => page.getByRole('checkbox', { name })

describe('page frame and mount', () => {
  test('the mount reads version, shortcut and startup state in order and shows them', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await page.locator('.version-text', { hasText: 'v0.1.9' }).waitFor()
      assert.equal((await page.locator('.version-text').innerText()).trim(), 'v0.1.9 · Open-source licences')
      const link = page.locator('.licenses-link')
      assert.equal(await link.getAttribute('href'), '/THIRD_PARTY_LICENSES.md')
      assert.equal(await link.getAttribute('target'), '_blank')
      assert.equal(await link.getAttribute('rel'), 'noopener')
      await page.waitForFunction(() => document.querySelectorAll('.switch-row input[type=checkbox]').length === 2)
      assert.equal(await switchNamed(page, 'Run at Startup').isChecked(), true)
      assert.equal(await switchNamed(page, 'Start Minimized').isChecked(), true)
      assert.equal(await shortcutField(page).inputValue(), 'Ctrl+Alt+N')
      assert.deepEqual((await hostCalls(page, MOUNT_READS)).map((call) => call.key), MOUNT_READS)
      assert.equal(await page.getByRole('tab', { selected: true }).innerText(), 'General')
    } finally {
      await context.close()
    }
  })

  test('the tabs are one Tab stop: arrows, Home and End move the focus only, Enter or Space shows the focused tab', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      const focusedTab = () => page.evaluate(() => (document.activeElement?.getAttribute('role') === 'tab' ? document.activeElement.textContent.trim() : null))
      const selectedTab = async () => (await page.getByRole('tab', { selected: true }).innerText()).trim()
      await page.getByRole('tab', { name: 'General' }).focus()
      for (const [key, focused] of [['ArrowRight', 'Account'], ['ArrowRight', 'Plan & Data'], ['End', 'Danger Zone'], ['ArrowRight', 'General'], ['ArrowLeft', 'Danger Zone'], ['Home', 'General'], ['ArrowLeft', 'Danger Zone']]) {
        await page.keyboard.press(key)
        assert.equal(await focusedTab(), focused, `after ${key}`)
        assert.equal(await selectedTab(), 'General', `${key} shows nothing`)
      }
      await page.keyboard.press('ArrowLeft')
      await page.keyboard.press('Enter')
      assert.equal(await selectedTab(), 'Plan & Data')
      await page.keyboard.press('ArrowLeft')
      await page.keyboard.press(' ')
      assert.equal(await selectedTab(), 'Account')
      const panel = page.getByRole('tabpanel', { name: 'Account' })
      await panel.getByLabel('Display Name').waitFor()
      // Tab leaves the row of tabs for the panel at once; Shift+Tab comes back to the shown tab.
      await page.keyboard.press('Tab')
      assert.equal(await focusedTab(), null)
      assert.ok(await panel.evaluate((element) => element.contains(document.activeElement)), 'Tab goes into the panel')
      await page.keyboard.press('Shift+Tab')
      assert.equal(await focusedTab(), 'Account')
    } finally {
      await context.close()
    }
  })

  test('a refused version read leaves "v" without a number; a refused shortcut read shows the default', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service), {
      refusals: { 'plugin:app|version': 'no version', get_quick_note_shortcut: 'no shortcut' },
    })
    try {
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'get_start_minimized'))
      assert.equal((await page.locator('.version-text').innerText()).trim(), 'v · Open-source licences')
      assert.equal(await shortcutField(page).inputValue(), 'Ctrl+Space')
    } finally {
      await context.close()
    }
  })

  test('only the active tab is built; a message line survives a switch of tabs and goes with the page', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await page.getByRole('button', { name: 'Reset to Default (Ctrl+Space)' }).click()
      await messageOf(page, 'Quick Note Shortcut').getByText('Shortcut reset to Ctrl+Space').waitFor()

      await showTab(page, 'Account')
      await page.getByRole('heading', { name: 'Profile' }).waitFor()
      assert.equal(await page.getByRole('heading', { name: 'Server Connection' }).count(), 0)
      assert.equal(await page.locator('.version-text').count(), 1)
      await showTab(page, 'General')
      assert.equal(await messageOf(page, 'Quick Note Shortcut').innerText(), 'Shortcut reset to Ctrl+Space')
      assert.equal(await page.getByRole('heading', { name: 'Profile' }).count(), 0)

      await page.getByRole('button', { name: 'Back' }).click()
      await waitForPath(page, '/')
      await goTo(page, '/settings')
      await page.getByRole('heading', { name: 'Quick Note Shortcut' }).waitFor()
      assert.equal(await page.locator('.msg').count(), 0)
    } finally {
      await context.close()
    }
  })

  test('the licence link opens the notices inside the page', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await page.locator('.licenses-link').click()
      const notices = page.locator('.licenses-text')
      await notices.waitFor()
      const text = await notices.innerText()
      assert.match(text, /^### vue 3\.5\.47$/m)
      assert.match(text, /^### libsodium$/m)
      assert.equal(context.pages().length, 1)
    } finally {
      await context.close()
    }
  })
})

describe('quick-note shortcut', () => {
  let context, page
  before(async () => {
    ;({ context, page } = await openSettings(bed, addAccount(bed.service)))
  })
  after(() => context?.close())

  async function record(keys) {
    await page.evaluate(() => {
      delete window.__bridge.refusals.set_quick_note_shortcut
    })
    await clearHostCalls(page)
    await shortcutField(page).click()
    await page.locator('.shortcut-input.recording').waitFor()
    for (const key of keys) await page.keyboard.press(key)
  }

  const setCalls = async () => (await hostCalls(page, ['set_quick_note_shortcut'])).map((call) => call.args.shortcut)

  for (const [keys, text] of [
    [['Control+Space'], 'Ctrl+Space'],
    [['Control+Shift+K'], 'Ctrl+Shift+K'],
    [['Control+ArrowUp'], 'Ctrl+Up'],
    [['Control+F5'], 'Ctrl+F5'],
    [['a', 'Control+Alt+N'], 'Ctrl+Alt+N'],
  ]) {
    test(`${keys.join(' then ')} records ${text}`, async () => {
      await record(keys)
      await messageOf(page, 'Quick Note Shortcut').getByText(`Shortcut updated to ${text}`).waitFor()
      assert.deepEqual(await setCalls(), [text])
      assert.equal(await shortcutField(page).inputValue(), text)
      assert.equal(await page.locator('.shortcut-input.recording').count(), 0)
    })
  }

  test('"a" alone records nothing and keeps recording; Alt then Control held shows Ctrl+Alt+...', async () => {
    await record(['a'])
    assert.deepEqual(await setCalls(), [])
    assert.equal(await shortcutField(page).inputValue(), '')
    assert.equal(await shortcutField(page).getAttribute('placeholder'), 'Press keys...')
    await page.keyboard.down('Alt')
    await page.keyboard.down('Control')
    assert.equal(await shortcutField(page).inputValue(), 'Ctrl+Alt+...')
    await page.keyboard.up('Control')
    await page.keyboard.up('Alt')
    assert.equal(await page.locator('.shortcut-input.recording').count(), 1)
    assert.deepEqual(await setCalls(), [])
  })

  test('Ctrl+Tab while recording is recorded like any combination', async () => {
    await record(['Control+Tab'])
    await messageOf(page, 'Quick Note Shortcut').getByText('Shortcut updated to Ctrl+Tab').waitFor()
    assert.deepEqual(await setCalls(), ['Ctrl+Tab'])
    // The cases after this one start from the default.
    await record(['Control+Space'])
    await messageOf(page, 'Quick Note Shortcut').getByText('Shortcut updated to Ctrl+Space').waitFor()
  })

  const focusedClass = () => page.evaluate(() => document.activeElement?.className ?? '')

  // A key that ends a recording: nothing is recorded, and the focus goes where it says.
  for (const { key, focus, holds } of [
    { key: 'Escape', focus: 'stays in the field', holds: (focused) => focused === 'shortcut-input' },
    { key: 'Tab', focus: 'moves on to "Reset to Default"', holds: (focused) => focused.includes('btn-reset') },
    { key: 'Shift+Tab', focus: 'moves back out of the field', holds: (focused) => !focused.includes('shortcut-input') },
  ]) {
    test(`${key} while recording ends it with nothing recorded; the focus ${focus}`, async () => {
      await record(['Shift'])
      await page.keyboard.press(key)
      await page.locator('.shortcut-input:not(.recording)').waitFor()
      assert.equal(await shortcutField(page).inputValue(), 'Ctrl+Space')
      assert.deepEqual(await setCalls(), [])
      assert.ok(holds(await focusedClass()), `focused: ${await focusedClass()}`)
    })
  }

  test('by keyboard alone: Tab passes through the field, Enter or Space starts recording, which takes Ctrl+Shift+K and refuses "k" alone', async () => {
    await clearHostCalls(page)
    await page.locator('.btn-primary', { hasText: 'Save' }).first().focus()
    await page.keyboard.press('Tab')
    assert.equal(await focusedClass(), 'shortcut-input')
    assert.equal(await shortcutField(page).getAttribute('aria-describedby'), 'settings-shortcut-hint')
    assert.equal(await page.locator('#settings-shortcut-hint').innerText(), 'Click to change')
    await page.keyboard.press('Tab')
    assert.ok((await focusedClass()).includes('btn-reset'), 'Tab leaves the field while it is not recording')
    await page.keyboard.press('Shift+Tab')
    assert.equal(await focusedClass(), 'shortcut-input')

    for (const start of ['Enter', ' ']) {
      await page.keyboard.press(start)
      await page.locator('.shortcut-input.recording').waitFor()
      await page.keyboard.press('k')
      assert.equal(await page.locator('.shortcut-input.recording').count(), 1, 'a key with no modifier is not a shortcut')
      await page.keyboard.press('Escape')
      await page.locator('.shortcut-input:not(.recording)').waitFor()
    }
    assert.deepEqual(await setCalls(), [])
    await page.keyboard.press('Enter')
    await page.keyboard.press('Control+Shift+K')
    await messageOf(page, 'Quick Note Shortcut').getByText('Shortcut updated to Ctrl+Shift+K').waitFor()
    assert.deepEqual(await setCalls(), ['Ctrl+Shift+K'])
    assert.equal(await focusedClass(), 'shortcut-input')
    // The cases after this one start from the default.
    await record(['Control+Space'])
    await messageOf(page, 'Quick Note Shortcut').getByText('Shortcut updated to Ctrl+Space').waitFor()
  })

  test('leaving the field ends the recording and shows the stored shortcut again', async () => {
    await record(['Shift'])
    assert.equal(await shortcutField(page).inputValue(), 'Shift+...')
    await page.getByRole('heading', { name: 'Settings' }).click()
    await page.locator('.shortcut-input:not(.recording)').waitFor()
    assert.equal(await shortcutField(page).inputValue(), 'Ctrl+Space')
    assert.deepEqual(await setCalls(), [])
  })

  test('a refusal is shown after "Failed to register shortcut: " and the old shortcut stays', async () => {
    const before = await shortcutField(page).inputValue()
    await record([])
    await page.evaluate(() => {
      window.__bridge.refusals.set_quick_note_shortcut = 'Invalid shortcut format: x'
    })
    await page.keyboard.press('Control+Q')
    const line = messageOf(page, 'Quick Note Shortcut')
    await line.getByText('Failed to register shortcut: Invalid shortcut format: x').waitFor()
    assert.match(await line.getAttribute('class'), /\berror\b/)
    assert.equal(await shortcutField(page).inputValue(), before)
  })

  test('a shortcut the host could not register shows as not active, with the cause, until one is registered', async () => {
    const { context: own, page: shown } = await openSettings(bed, addAccount(bed.service), {
      answers: { get_quick_note_shortcut: 'Ctrl+Space', get_quick_note_shortcut_status: { active: false, error: 'HotKey already registered: Ctrl+Space' } },
    })
    try {
      const inactive = shown.locator('.shortcut-inactive')
      await inactive.getByText('This shortcut is not active: HotKey already registered: Ctrl+Space').waitFor()
      // A change the host refuses leaves the shortcut and its status as they were.
      await shown.evaluate(() => {
        window.__bridge.refusals.set_quick_note_shortcut = 'Failed to register shortcut: HotKey already registered: Ctrl+Alt+K'
      })
      await shortcutField(shown).click()
      await shown.keyboard.press('Control+Alt+K')
      await messageOf(shown, 'Quick Note Shortcut').getByText('Failed to register shortcut: Failed to register shortcut: HotKey already registered: Ctrl+Alt+K').waitFor()
      assert.equal(await inactive.count(), 1)
      // Once a shortcut is registered the status says so, and the line goes.
      await shown.evaluate(() => {
        delete window.__bridge.refusals.set_quick_note_shortcut
        window.__bridge.answers.get_quick_note_shortcut_status = { active: true, error: null }
      })
      await shortcutField(shown).click()
      await shown.keyboard.press('Control+Alt+N')
      await messageOf(shown, 'Quick Note Shortcut').getByText('Shortcut updated to Ctrl+Alt+N').waitFor()
      await inactive.waitFor({ state: 'detached' })
      const reads = (await hostCalls(shown, ['get_quick_note_shortcut_status'])).length
      assert.equal(reads, 3, 'read at the mount and after each change')
    } finally {
      await own.close()
    }
  })

  const desktopCases = [
    {
      name: 'the desktop holds the shortcut on the keys asked for',
      status: { active: true, error: null, desktopTrigger: 'Ctrl+Space', command: null },
      line: 'The desktop holds this shortcut: Ctrl+Space is in force.',
    },
    {
      name: 'the desktop keeps its own choice',
      status: { active: true, error: null, desktopTrigger: 'Meta+N', command: null },
      line: "The desktop holds this shortcut and keeps its own choice: Meta+N is in force. Change it in the desktop's shortcut settings.",
    },
    {
      name: 'the desktop has no shortcut portal',
      status: {
        active: false,
        error: "this desktop does not let programs set a global shortcut. Add one in the desktop's keyboard settings that runs velnor --quick-note",
        desktopTrigger: null,
        command: 'velnor --quick-note',
      },
      line: null,
    },
  ]
  for (const { name, status, line } of desktopCases) {
    test(`in a Wayland session: ${name}`, async () => {
      const { context: own, page: shown } = await openSettings(bed, addAccount(bed.service), {
        answers: { get_quick_note_shortcut: 'Ctrl+Space', get_quick_note_shortcut_status: status },
      })
      try {
        const desktop = shown.locator('.shortcut-desktop')
        const command = shown.locator('.shortcut-command code')
        if (line) {
          await desktop.getByText(line).waitFor()
          assert.equal(await shown.locator('.shortcut-inactive').count(), 0)
          assert.equal(await command.count(), 0)
        } else {
          await shown.locator('.shortcut-inactive').getByText(`This shortcut is not active: ${status.error}`).waitFor()
          assert.equal(await command.textContent(), 'velnor --quick-note')
          assert.equal(await desktop.count(), 0)
          assert.doesNotMatch(await shown.locator('.settings-card', { hasText: 'Quick Note Shortcut' }).innerText(), /Choose another shortcut/)
        }
      } finally {
        await own.close()
      }
    })
  }

  test('reset registers Ctrl+Space', async () => {
    await record(['Control+Alt+K'])
    await clearHostCalls(page)
    await page.getByRole('button', { name: 'Reset to Default (Ctrl+Space)' }).click()
    await messageOf(page, 'Quick Note Shortcut').getByText('Shortcut reset to Ctrl+Space').waitFor()
    assert.deepEqual(await setCalls(), ['Ctrl+Space'])
    assert.equal(await shortcutField(page).inputValue(), 'Ctrl+Space')
  })
})

describe('startup switches', () => {
  const STARTUP_CALLS = ['plugin:autostart|enable', 'plugin:autostart|disable', 'set_start_minimized']
  const startupCalls = async (page) => (await hostCalls(page, STARTUP_CALLS)).map((call) => [call.key, call.args])

  test('switching "Run at Startup" on, then off turns "Start Minimized" off and hides it', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service), {
      answers: { 'plugin:autostart|is_enabled': false, get_start_minimized: false },
    })
    try {
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'get_start_minimized'))
      assert.equal(await switchNamed(page, 'Start Minimized').count(), 0)
      await switchNamed(page, 'Run at Startup').click()
      await messageOf(page, 'Startup').getByText('Velnor will start automatically on login').waitFor()
      await switchNamed(page, 'Start Minimized').click()
      await messageOf(page, 'Startup').getByText('Velnor will start minimized to system tray').waitFor()
      await switchNamed(page, 'Run at Startup').click()
      await messageOf(page, 'Startup').getByText('Automatic startup disabled').waitFor()
      assert.equal(await switchNamed(page, 'Start Minimized').count(), 0)
      assert.deepEqual(await startupCalls(page), [
        ['plugin:autostart|enable', null],
        ['set_start_minimized', { enabled: true }],
        ['plugin:autostart|disable', null],
        ['set_start_minimized', { enabled: false }],
      ])
    } finally {
      await context.close()
    }
  })

  test('"Start Minimized" off says the window shows; a refused change flips the switch back', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await page.waitForFunction(() => document.querySelectorAll('.switch-row input[type=checkbox]:checked').length === 2)
      await switchNamed(page, 'Start Minimized').click()
      await messageOf(page, 'Startup').getByText('Velnor will show the window on startup').waitFor()
      assert.equal(await switchNamed(page, 'Start Minimized').isChecked(), false)

      await page.evaluate(() => {
        window.__bridge.refusals['plugin:autostart|disable'] = { message: 'no autostart here' }
      })
      await switchNamed(page, 'Run at Startup').click()
      await messageOf(page, 'Startup').getByText('Failed to update: no autostart here').waitFor()
      assert.equal(await switchNamed(page, 'Run at Startup').isChecked(), true)
      assert.deepEqual(await startupCalls(page), [
        ['set_start_minimized', { enabled: false }],
        ['plugin:autostart|disable', null],
      ])
    } finally {
      await context.close()
    }
  })

  test('a refused "Start Minimized" write after the logon start went off keeps the host\'s flag on the page', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await page.waitForFunction(() => document.querySelectorAll('.switch-row input[type=checkbox]:checked').length === 2)
      const refusal = 'cannot write /settings/start_minimized.txt: Read-only file system'
      await page.evaluate((text) => {
        window.__bridge.refusals.set_start_minimized = text
      }, refusal)
      await switchNamed(page, 'Run at Startup').click()
      await messageOf(page, 'Startup').getByText(`Failed to update: ${refusal}`).waitFor()
      assert.equal(await switchNamed(page, 'Run at Startup').isChecked(), false)
      assert.equal(await switchNamed(page, 'Start Minimized').count(), 0)

      // The host still holds "on", and a logon start switched on again would use it.
      await page.evaluate(() => {
        delete window.__bridge.refusals.set_start_minimized
      })
      await switchNamed(page, 'Run at Startup').click()
      await messageOf(page, 'Startup').getByText('Velnor will start automatically on login').waitFor()
      assert.equal(await switchNamed(page, 'Start Minimized').isChecked(), true)
    } finally {
      await context.close()
    }
  })
})

describe('update button', () => {
  const button = (page) => page.locator('.btn-check-update')

  test('a release found shows "Update 0.2.0 available" and removes the dismissed version', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service), {
      answers: { 'plugin:updater|check': { rid: 7, currentVersion: '0.1.9', version: '0.2.0', date: null, body: '', rawJson: {} } },
      storage: { [StorageKeys.updateDismissedVersion]: '0.2.0' },
    })
    try {
      assert.equal((await button(page).innerText()).trim(), 'Check for Updates')
      await button(page).click()
      await button(page).getByText('Update 0.2.0 available').waitFor()
      assert.equal(await readStorage(page, StorageKeys.updateDismissedVersion), null)
      assert.equal(await button(page).locator('.pi-download').count(), 1)

      // A later failed check says nothing new: the release found stays on the button.
      await page.evaluate(() => {
        window.__bridge.refusals['plugin:updater|check'] = 'offline'
      })
      await button(page).click()
      await page.waitForFunction(() => window.__bridge.calls.filter((call) => call.key === 'plugin:updater|check').length >= 2)
      await page.locator('.btn-check-update:not([disabled])').waitFor()
      assert.equal((await button(page).innerText()).trim(), 'Update 0.2.0 available')
    } finally {
      await context.close()
    }
  })

  for (const [name, options, text, icon] of [
    ['no release', { answers: { 'plugin:updater|check': null } }, "You're up to date", '.pi-check-circle'],
    ['a failed check', { refusals: { 'plugin:updater|check': 'Could not fetch a valid release JSON from the remote' } }, 'Update check failed', '.pi-exclamation-circle'],
  ]) {
    test(`${name} shows "${text}"`, async () => {
      const { context, page } = await openSettings(bed, addAccount(bed.service), options)
      try {
        await button(page).click()
        await button(page).getByText(text).waitFor()
        assert.equal(await button(page).locator(icon).count(), 1)
      } finally {
        await context.close()
      }
    })
  }
})

describe('server connection', () => {
  const field = (page) => page.getByLabel('Server URL')
  const save = (page) => page.getByRole('button', { name: 'Save', exact: true }).click()

  test('an address on the same origin is stored as its origin; the field keeps the text', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      const typed = `${bed.service.url}/x?q=1#f`
      assert.match(await page.locator('.settings-desc', { hasText: 'Current server:' }).innerText(), new RegExp(bed.service.url))
      await field(page).fill(typed)
      await save(page)
      await messageOf(page, 'Server Connection').getByText('Server URL updated. Restart the app to apply.').waitFor()
      assert.equal(await readStorage(page, StorageKeys.serverUrl), bed.service.url)
      assert.equal(await field(page).inputValue(), typed)
      assert.ok(await readStorage(page, StorageKeys.accessToken))
    } finally {
      await context.close()
    }
  })

  test('an address that is not http or https is refused and nothing is stored', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      await field(page).fill('mailto:a@b')
      await save(page)
      await messageOf(page, 'Server Connection').getByText('Invalid URL format').waitFor()
      assert.equal(await readStorage(page, StorageKeys.serverUrl), bed.service.url)
    } finally {
      await context.close()
    }
  })

  test('another origin ends the session first: "/login" shows it, and it never sees a token', async () => {
    const other = await startFakeNotesService()
    const { context, page } = await openSettings(bed, addAccount(bed.service))
    try {
      const tokens = [await readStorage(page, StorageKeys.accessToken), await readStorage(page, StorageKeys.refreshToken)]
      await field(page).fill(`${other.url}/api/`)
      await save(page)
      await waitForPath(page, '/login')
      assert.equal(await page.getByLabel('Server URL').inputValue(), other.url)
      assert.equal(await readStorage(page, StorageKeys.serverUrl), other.url)
      assert.equal(await readStorage(page, StorageKeys.accessToken), null)
      assert.equal(await readStorage(page, StorageKeys.refreshToken), null)
      // Whatever the page still sends after the switch goes out now.
      await page.waitForTimeout(300)
      const leaked = other.log.filter((entry) => tokens.some((token) => JSON.stringify(entry.headers).includes(token) || entry.body.includes(token)))
      assert.deepEqual(leaked, [])
    } finally {
      await context.close()
      await other.close()
    }
  })
})
