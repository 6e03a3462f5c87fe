// The app's state as seen from one of its pages, in the browser or the program's own engine: its
// pinia stores the way the devtools reach them, its router, and its web storage.
import { StorageKeys } from '../../frontend/core/storage.js'

/**
 * Runs `fn(stores, arg)` in the app page, where stores holds the app's pinia stores by id and
 * the router: for the stores' actions and getters. The stores' state reads through readState.
 */
export function withStores(page, fn, arg) {
  return page.evaluate(
    async ({ source, value }) => {
      const pinia = document.getElementById('app').__vue_app__.config.globalProperties.$pinia
      // Pinia keeps its store instances in a registry of its own; its public face is the state.
      const stores = Object.fromEntries(pinia._s.entries())
      stores.router = document.getElementById('app').__vue_app__.config.globalProperties.$router
      // eslint-disable-next-line no-new-func
      return new Function('stores', 'arg', `return (${source})(stores, arg)`)(stores, value)
    },
    { source: fn.toString(), value: arg },
  )
}

/** Answers `read(state, arg)` run in the app page, where state holds each made store's state by id. */
export function readState(page, read, arg) {
  return page.evaluate(
    ({ source, value }) => {
      const state = document.getElementById('app').__vue_app__.config.globalProperties.$pinia.state.value
      // eslint-disable-next-line no-new-func
      return new Function('state', 'arg', `return (${source})(state, arg)`)(state, value)
    },
    { source: read.toString(), value: arg },
  )
}

/**
 * Waits until `check(state, arg)`, run in the app page on the state readState reads, is true; not
 * before the app has mounted. `options` go to waitForFunction (a hidden window draws no frames,
 * and a stopped clock holds them: poll on a timer there).
 */
export function untilState(page, check, arg, options) {
  // The predicate is put together here, not in the page: the page runs it again on later ticks,
  // where the program's content policy refuses to compile a string.
  // eslint-disable-next-line no-new-func
  const predicate = new Function(
    'arg',
    `const state = document.getElementById('app')?.__vue_app__?.config.globalProperties.$pinia?.state.value
    return Boolean(state) && (${check.toString()})(state, arg)`,
  )
  return page.waitForFunction(predicate, arg, options)
}

/** Waits until the app has made the stores of `ids`. */
export const untilStoresMade = (page, ids, options) => untilState(page, (state, names) => names.every((id) => id in state), ids, options)

/** Moves the page's router to `path`. */
export const goTo = (page, path) => withStores(page, ({ router }, to) => router.push(to), path)

export const readStorage = (page, key) => page.evaluate((name) => localStorage.getItem(name), key)
export const readStorageJson = async (page, key) => JSON.parse((await readStorage(page, key)) ?? 'null')

/** Waits until the page's web storage holds `text` under `key`. */
export const untilStored = (page, key, text) => page.waitForFunction(([name, value]) => localStorage.getItem(name) === value, [key, text])

/** The stored offline queue of an app page (empty when none is stored). */
export const storedQueue = async (page) => (await readStorageJson(page, StorageKeys.offlineMutations)) ?? []

/** Writes `entries` (key to text) into the page's web storage. */
export const writeStorage = (page, entries) =>
  page.evaluate((given) => {
    for (const [key, value] of Object.entries(given)) localStorage.setItem(key, value)
  }, entries)
