// Opening the built app in a prepared page.
import { preparedPage } from './session.mjs'
import { untilStoresMade, withStores } from '../../support/stores.mjs'
import { StorageKeys } from '../../../frontend/core/storage.js'

export async function openApp(bed, path = '/', storage = {}, contextOptions = {}) {
  const { context, page } = await preparedPage(
    bed.browser,
    bed.appUrl,
    { [StorageKeys.serverUrl]: bed.service.url, ...storage },
    { contextOptions },
  )
  await page.goto(bed.appUrl + path)
  await page.waitForFunction(() => document.getElementById('app')?.__vue_app__)
  return { context, page }
}

/** Waits until the app shows `path`. */
export async function waitForPath(page, path) {
  await page.waitForFunction((expected) => window.location.pathname === expected, path)
}

/** Signs in through the session store of an app page. */
export function signInThroughStore(page, account) {
  return withStores(page, ({ auth }, credentials) => auth.login(credentials), {
    email: account.email,
    password: account.password,
  })
}

/** A page of the app, signed in and showing the layout at `path`. */
export async function signedInApp(bed, account, path = '/', contextOptions = {}) {
  const { context, page } = await openApp(bed, '/login', {}, contextOptions)
  await signInThroughStore(page, account)
  await page.goto(bed.appUrl + path)
  await untilStoresMade(page, ['notes', 'tags'])
  return { context, page }
}
