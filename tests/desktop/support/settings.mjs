// The settings page inside the real program, signed in against a fake notes service.
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { sessionStorageFor } from '../../support/accounts.mjs'
import { goTo, writeStorage } from '../../support/stores.mjs'

export const settingsFolder = (home) => path.join(home.XDG_CONFIG_HOME, 'com.velnor.desktop')

/** Writes the two settings files the program reads at start. */
export function writeSettingsFiles(home, files) {
  const dir = settingsFolder(home)
  mkdirSync(dir, { recursive: true })
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(dir, name), text)
}

/** Stores a session of `account` in the main page and shows "/" with it. */
export async function signInMain(main, service, account) {
  await writeStorage(main, sessionStorageFor(service, account))
  await main.evaluate(() => location.assign('/'))
  await main.waitForFunction(() => location.pathname === '/' && document.getElementById('app')?.__vue_app__, null, { timeout: 20000 })
}

/** Shows "/settings" through the app's router. */
export const showSettings = (main) => goTo(main, '/settings')
