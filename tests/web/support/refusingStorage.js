import { vi } from 'vitest'

/**
 * Page storage that refuses, as a full storage does, every write that `refuses(key, value)`
 * holds; `vi.restoreAllMocks()` gives the real storage back.
 */
export function refuseWrites(refuses) {
  const real = window.localStorage
  const refusing = new Proxy(real, {
    get(target, property) {
      if (property === 'setItem') {
        return (key, value) => {
          if (refuses(key, String(value))) throw new DOMException('full', 'QuotaExceededError')
          target.setItem(key, value)
        }
      }
      const value = Reflect.get(target, property)
      return typeof value === 'function' ? value.bind(target) : value
    },
  })
  vi.spyOn(window, 'localStorage', 'get').mockReturnValue(refusing)
}

/** Refuses every write of a key starting with `prefix`. */
export const refuseWritesOf = (prefix) => refuseWrites((key) => key.startsWith(prefix))
