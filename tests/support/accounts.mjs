// Accounts in the fake notes service, and a signed-in session's web storage, for the browser and
// the desktop tests alike.
import { StorageKeys } from '../../frontend/core/storage.js'

export const PASSWORD = 'correct horse'

let accountCounter = 0
/** A fresh account in the fake service; every test gets its own. */
export function addAccount(service, overrides = {}) {
  accountCounter += 1
  const email = overrides.email ?? `user${accountCounter}-${Date.now()}@velnor.example`
  const user = service.addUser({ email, password: PASSWORD, displayName: `User ${accountCounter}`, ...overrides })
  return { email, password: overrides.password ?? PASSWORD, user }
}

/** The web storage of a page signed in to `account` with a session the service issued. */
export function sessionStorageFor(service, account) {
  const session = service.data.issueSession(account.user, { deviceName: 'Desktop', deviceType: 'desktop' })
  return {
    [StorageKeys.serverUrl]: service.url,
    [StorageKeys.accessToken]: session.access_token,
    [StorageKeys.refreshToken]: session.refresh_token,
    [StorageKeys.user]: JSON.stringify(session.user),
  }
}
