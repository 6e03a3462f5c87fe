import { DEFAULT_SERVER_URL } from './config.js'
import { StorageKeys, readText } from './storage.js'

/** The notes-service origin, read again for every request so that a new address applies at once. */
export function getServerBase() {
  const stored = readText(StorageKeys.serverUrl)
  return stored ? stored : DEFAULT_SERVER_URL
}

/** Trims an address typed by the user and strips its trailing slashes. */
export function normalizeServerAddress(text) {
  return String(text ?? '').trim().replace(/\/+$/, '')
}
