// The app's state as seen from one of its pages, in the browser or the program's own engine: its
// pinia stores the way the devtools reach them, and its web storage.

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
