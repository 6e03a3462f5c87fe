// The app's state as seen from one of its pages, in the browser or the program's own engine: its
// pinia stores the way the devtools reach them, its router, and its web storage.
import { StorageKeys } from '../../frontend/core/storage.js'

// A page reaches a store only once something in it has used the store (a route's component
// loads late), and the app only once it has mounted. What a function below reads of a store or
// state not made yet is noted in the page (the read throws, so the function goes no further), and
// the call waits here until the page has made it and runs again. Waits are polled on a timer: a
// hidden window draws no frames, and a stopped clock holds the page's own timers.
const IN_PAGE_VIEW = `
  const app = document.getElementById('app')?.__vue_app__
  const pinia = app?.config.globalProperties.$pinia
  const missing = { id: pinia ? null : 'the app' }
  // What asks for 'then' or 'toJSON' (an await, a serializer) is not asking for a store.
  const madeOnly = (made) =>
    new Proxy(made, {
      get(target, key) {
        if (typeof key === 'string' && !(key in target) && key !== 'then' && key !== 'toJSON') {
          missing.id ??= key
          throw new Error('the page has not made the store ' + key + ' yet')
        }
        return target[key]
      },
    })
`

/** Waits until the page has mounted the app and made the store `id` (or, for "the app", mounted). */
async function untilMade(page, id) {
  const ids = id === 'the app' ? [] : [id]
  try {
    await untilStoresMade(page, ids, { polling: 100, timeout: 15000 })
  } catch (error) {
    throw new Error(`the page never made ${id === 'the app' ? id : `the store "${id}"`}`, { cause: error })
  }
}

/** Runs `evaluate(page, source, value)` again until the page held every store it read. */
async function onMadeStores(page, evaluate) {
  for (;;) {
    const outcome = await evaluate()
    if (outcome.missing === null) return outcome.value
    await untilMade(page, outcome.missing)
  }
}

/**
 * Runs `fn(stores, arg)` in the app page, where stores holds the app's pinia stores by id and
 * the router: for the stores' actions and getters. The stores' state reads through readState.
 * A store not made yet is waited for and `fn` runs again from its start: read the stores before
 * acting (a destructured first parameter does).
 */
export function withStores(page, fn, arg) {
  return onMadeStores(page, () =>
    page.evaluate(
      async ({ view, source, value }) => {
        // eslint-disable-next-line no-new-func
        const { pinia, app, missing, madeOnly } = new Function(`${view}; return { pinia, app, missing, madeOnly }`)()
        if (!pinia) return { missing: missing.id }
        // Pinia keeps its store instances in a registry of its own; its public face is the state.
        const stores = madeOnly({ ...Object.fromEntries(pinia._s.entries()), router: app.config.globalProperties.$router })
        try {
          // eslint-disable-next-line no-new-func
          const result = await new Function('stores', 'arg', `return (${source})(stores, arg)`)(stores, value)
          return { missing: missing.id, value: result }
        } catch (error) {
          if (missing.id !== null) return { missing: missing.id }
          throw error
        }
      },
      { view: IN_PAGE_VIEW, source: fn.toString(), value: arg },
    ),
  )
}

/** Answers `read(state, arg)` run in the app page, where state holds each made store's state by id. */
export function readState(page, read, arg) {
  return onMadeStores(page, () =>
    page.evaluate(
      ({ view, source, value }) => {
        // eslint-disable-next-line no-new-func
        const { pinia, missing, madeOnly } = new Function(`${view}; return { pinia, missing, madeOnly }`)()
        if (!pinia) return { missing: missing.id }
        try {
          // eslint-disable-next-line no-new-func
          const result = new Function('state', 'arg', `return (${source})(state, arg)`)(madeOnly(pinia.state.value), value)
          return { missing: missing.id, value: result }
        } catch (error) {
          if (missing.id !== null) return { missing: missing.id }
          throw error
        }
      },
      { view: IN_PAGE_VIEW, source: read.toString(), value: arg },
    ),
  )
}

/**
 * Waits until `check(state, arg)`, run in the app page on the state readState reads, is true; not
 * before the app has mounted, nor while it reads a store not made yet. `options` go to
 * waitForFunction (a hidden window draws no frames, and a stopped clock holds them: poll on a
 * timer there).
 */
export function untilState(page, check, arg, options) {
  // The predicate is put together here, not in the page: the page runs it again on later ticks,
  // where the program's content policy refuses to compile a string.
  // eslint-disable-next-line no-new-func
  const predicate = new Function(
    'arg',
    `${IN_PAGE_VIEW}
    if (!pinia) return false
    try {
      return Boolean((${check.toString()})(madeOnly(pinia.state.value), arg))
    } catch (error) {
      if (missing.id !== null) return false
      throw error
    }`,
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
