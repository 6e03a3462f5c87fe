// The settings page inside the real program, signed in against a fake notes service.
import { mkdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'

export const settingsFolder = (home) => path.join(home.XDG_CONFIG_HOME, 'com.velnor.desktop')

/** Writes the two settings files the program reads at start. */
export function writeSettingsFiles(home, files) {
  const dir = settingsFolder(home)
  mkdirSync(dir, { recursive: true })
  for (const [name, text] of Object.entries(files)) writeFileSync(path.join(dir, name), text)
}

/** Stores a session of `account` in the main page and shows "/" with it. */
export async function signInMain(main, service, account) {
  const session = service.data.issueSession(account.user, { deviceName: 'Desktop', deviceType: 'desktop' })
  await main.evaluate(
    ({ url, session: given }) => {
      localStorage.setItem('server_url', url)
      localStorage.setItem('access_token', given.access_token)
      localStorage.setItem('refresh_token', given.refresh_token)
      localStorage.setItem('user', JSON.stringify(given.user))
      location.assign('/')
    },
    { url: service.url, session },
  )
  await main.waitForFunction(() => location.pathname === '/' && document.getElementById('app')?.__vue_app__, null, { timeout: 20000 })
}

/** Shows "/settings" through the app's router. */
export function showSettings(main) {
  return main.evaluate(() => document.getElementById('app').__vue_app__.config.globalProperties.$router.push('/settings'))
}
