// Pages for the browser tests: a prepared page of the app or of the client-core harness, with the
// bridge stub in place.
import { BLANK_PATH } from './staticServer.mjs'
import { installBridgeStub } from './bridgeStub.mjs'
import { writeStorage } from '../../support/stores.mjs'
import { StorageKeys } from '../../../frontend/core/storage.js'

/**
 * A new browser context with the bridge stub, whose origin `origin` has `storage` in its local
 * storage before the first page of the test loads; `contextOptions` go to the new context (a
 * time zone, say).
 */
export async function preparedPage(browser, origin, storage = {}, { bridge = true, contextOptions = {} } = {}) {
  const context = await browser.newContext(contextOptions)
  if (bridge) await context.addInitScript(installBridgeStub)
  const page = await context.newPage()
  page.on('pageerror', (error) => console.error('page error:', error.message))
  await page.goto(origin + BLANK_PATH)
  await writeStorage(page, storage)
  return { context, page }
}

/** The harness page with the client core on `window.core`. */
export async function harnessPage(browser, harnessUrl, serviceUrl, extraStorage = {}) {
  const { context, page } = await preparedPage(browser, harnessUrl, { [StorageKeys.serverUrl]: serviceUrl, ...extraStorage })
  await page.goto(harnessUrl + '/')
  await page.waitForFunction(() => window.coreReady === true)
  return { context, page }
}
