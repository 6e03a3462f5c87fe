// Helpers shared by the browser tests: a prepared page of the app or of the client-core
// harness, and access to the app's stores the way the devtools reach them.
import { BLANK_PATH } from './staticServer.mjs'
import { installBridgeStub } from './bridgeStub.mjs'

export const PASSWORD = 'correct horse'

let accountCounter = 0
/** A fresh account in the fake service; every test gets its own. */
export function addAccount(service, overrides = {}) {
  accountCounter += 1
  const email = overrides.email ?? `user${accountCounter}-${Date.now()}@velnor.example`
  const user = service.addUser({ email, password: PASSWORD, displayName: `User ${accountCounter}`, ...overrides })
  return { email, password: overrides.password ?? PASSWORD, user }
}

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
  await page.evaluate((entries) => {
    for (const [key, value] of Object.entries(entries)) localStorage.setItem(key, value)
  }, storage)
  return { context, page }
}

/** The harness page with the client core on `window.core`. */
export async function harnessPage(browser, harnessUrl, serviceUrl, extraStorage = {}) {
  const { context, page } = await preparedPage(browser, harnessUrl, { server_url: serviceUrl, ...extraStorage })
  await page.goto(harnessUrl + '/')
  await page.waitForFunction(() => window.coreReady === true)
  return { context, page }
}

/** Runs `fn(stores, arg)` in the app page, where stores holds the app's pinia stores by id. */
export function withStores(page, fn, arg) {
  return page.evaluate(
    async ({ source, value }) => {
      const pinia = document.getElementById('app').__vue_app__.config.globalProperties.$pinia
      const stores = Object.fromEntries(pinia._s.entries())
      stores.router = document.getElementById('app').__vue_app__.config.globalProperties.$router
      // eslint-disable-next-line no-new-func
      return new Function('stores', 'arg', `return (${source})(stores, arg)`)(stores, value)
    },
    { source: fn.toString(), value: arg },
  )
}

export const readStorage = (page, key) => page.evaluate((name) => localStorage.getItem(name), key)
export const readStorageJson = async (page, key) => JSON.parse((await readStorage(page, key)) ?? 'null')
