// Page storage filled to the brim, from inside a page of the app's origin (the browser's or the
// program's own engine): what the origin may hold, measured, and storage filled to within a few
// characters of it with copies of notes or with keys the app cannot give up.
import { StorageKeys } from '../../frontend/core/storage.js'

/** Characters of `localStorage` in use: every key and value, as the engine counts its quota. */
const usedInPage = () => {
  let used = 0
  for (let i = 0; i < localStorage.length; i += 1) {
    const key = localStorage.key(i)
    used += key.length + localStorage.getItem(key).length
  }
  return used
}

/**
 * Measures the origin's quota in UTF-16 characters by filling it with probe keys, and removes
 * them again; answers { quota, used }.
 */
export function measureStorageQuota(page) {
  return page.evaluate((usedSource) => {
    // eslint-disable-next-line no-new-func
    const used = new Function(`return (${usedSource})()`)
    const before = used()
    const probes = []
    let written = 0
    let chunk = 'q'.repeat(1 << 20)
    while (chunk.length > 0) {
      const key = `quota_probe_${probes.length}`
      try {
        localStorage.setItem(key, chunk)
        probes.push(key)
        written += key.length + chunk.length
      } catch {
        chunk = chunk.slice(0, chunk.length >> 1)
      }
    }
    // The last characters, too few for another key, go on the last probe's value.
    const last = probes.at(-1)
    for (let more = 1024; last && more > 0; more >>= 1) {
      try {
        localStorage.setItem(last, localStorage.getItem(last) + 'q'.repeat(more))
        written += more
        more <<= 1
      } catch {
        // Too long: half as much.
      }
    }
    for (const key of probes) localStorage.removeItem(key)
    return { quota: before + written, used: before }
  }, usedInPage.toString())
}

/**
 * Fills what is left of the quota: with copies of `records` (note records, in order, none of
 * them cached yet; the last one written has its content cut or padded to fit), or, without
 * records, with keys named `prefix` and a number. Answers { ids, free }: the ids of the copies written and the characters left free.
 */
export function fillStorage(page, { quota, records = null, prefix = 'filler_' }) {
  return page.evaluate(
    ({ quota: limit, records: notes, prefix: keyPrefix, copyPrefix, usedSource }) => {
      // eslint-disable-next-line no-new-func
      const used = new Function(`return (${usedSource})()`)
      const fits = (key, value) => {
        try {
          localStorage.setItem(key, value)
          return true
        } catch {
          return false
        }
      }
      const ids = []
      if (notes) {
        let free = limit - used()
        for (const note of notes) {
          const key = copyPrefix + note.id
          const whole = JSON.stringify(note)
          // Room for this copy and another one after it: it goes in whole.
          if (key.length + whole.length + 2048 <= free && fits(key, whole)) {
            ids.push(note.id)
            free -= key.length + whole.length
            continue
          }
          // The last copy: its content cut or padded so that storage ends full, or as close to
          // full as the engine takes.
          const withLength = (length) =>
            JSON.stringify({ ...note, content: length <= note.content.length ? note.content.slice(0, length) : note.content.padEnd(length, 'x') })
          let length = Math.max(0, note.content.length + free - key.length - whole.length)
          while (length > 0 && !fits(key, withLength(length))) length -= Math.max(1, Math.floor(length / 1024))
          if (length > 0) ids.push(note.id)
          break
        }
      } else {
        let chunk = 'x'.repeat(1 << 20)
        for (let i = 0; chunk.length > 0; ) {
          if (fits(`${keyPrefix}${i}`, chunk)) i += 1
          else chunk = chunk.slice(0, chunk.length >> 1)
        }
      }
      return { ids, free: limit - used() }
    },
    { quota, records, prefix, copyPrefix: StorageKeys.cachedNotePrefix, usedSource: usedInPage.toString() },
  )
}

/** Removes the keys that `fillStorage` wrote without records. */
export function removeFiller(page, prefix = 'filler_') {
  return page.evaluate((keyPrefix) => {
    for (const key of Object.keys(localStorage)) if (key.startsWith(keyPrefix)) localStorage.removeItem(key)
  }, prefix)
}
