// The settings page inside the real program: the host's version, a shortcut recorded from real
// X key presses that then opens the quick-note window, the logon start written to disk, and the
// licence notices read from the embedded files.
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { existsSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { after, before, test } from 'node:test'
import { addAccount } from '../support/accounts.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { launch, makeHome } from './support/harness.mjs'
import { settingsFolder, showSettings, signInMain } from './support/settings.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const focusMain = () => execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$', 'windowfocus', '--sync'])

async function until(check, what, timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    if (await check()) return
    await new Promise((resolve) => setTimeout(resolve, 50))
  }
  throw new Error(`timed out waiting for ${what}`)
}

test('the settings page shows the host\'s values, records a shortcut from the keyboard and writes the logon start', async () => {
  const home = makeHome()
  const app = await launch({ home })
  try {
    const { main } = app
    await signInMain(main, service, addAccount(service))
    await showSettings(main)
    await main.locator('.version-text', { hasText: `v${PROGRAM_VERSION}` }).waitFor({ timeout: 15000 })
    assert.equal((await main.locator('.version-text').innerText()).trim(), `v${PROGRAM_VERSION} · Open-source licences`)
    await main.waitForFunction(() => document.querySelector('.shortcut-input')?.value === 'Ctrl+Space')

    // Real key presses from the X server, into the focused window.
    focusMain()
    await main.locator('.shortcut-input').click()
    await main.locator('.shortcut-input.recording').waitFor()
    // Chromium 102 under X11 reports the Super key as "Meta" with metaKey set.
    await main.evaluate(() => {
      window.__keys = []
      document.querySelector('.shortcut-input').addEventListener('keydown', (event) => window.__keys.push([event.key, event.metaKey]))
    })
    execFileSync('xdotool', ['keydown', 'super'])
    await main.waitForFunction(() => document.querySelector('.shortcut-input').value === 'Super+...')
    execFileSync('xdotool', ['keyup', 'super'])
    assert.deepEqual(await main.evaluate(() => window.__keys[0]), ['Meta', true])

    execFileSync('xdotool', ['key', 'ctrl+alt+n'])
    await main.getByText('Shortcut updated to Ctrl+Alt+N').waitFor()
    const shortcutFile = path.join(settingsFolder(home), 'shortcut.txt')
    assert.equal(readFileSync(shortcutFile, 'utf8'), 'Ctrl+Alt+N')
    execFileSync('xdotool', ['key', 'ctrl+alt+n'])
    await app.waitForPage((url) => url.endsWith('/quick-note.html'))

    await main.getByRole('checkbox', { name: 'Run at Startup' }).click()
    await main.getByText('Velnor will start automatically on login').waitFor()
    const entry = path.join(home.XDG_CONFIG_HOME, 'autostart', 'com.velnor.desktop.desktop')
    await until(() => existsSync(entry), 'the autostart entry')
    assert.match(readFileSync(entry, 'utf8'), /^Exec=.* --autostart$/m)
    await main.getByRole('checkbox', { name: 'Start Minimized' }).click()
    await main.getByText('Velnor will start minimized to system tray').waitFor()
    assert.equal(readFileSync(path.join(settingsFolder(home), 'start_minimized.txt'), 'utf8'), 'true')

    await main.locator('.licenses-link').click()
    const notices = main.locator('.licenses-text')
    await notices.waitFor()
    assert.match(await notices.innerText(), /^### vue \d/m)
    assert.ok(app.context.pages().every((page) => page.url().startsWith('velnor://app/')))
  } finally {
    await app.close()
    home.remove()
  }
})
