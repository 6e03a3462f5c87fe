// The notes layer's keys in web storage, read and written as storage holds them: the one module
// that names them. noteCache.js gives them their meaning for the notes store; accountScope.js
// moves them between accounts as they are, which is why this module imports neither.

import { StorageKeys, cachedNoteKey, keysWithPrefix, readJson, readJsonList, readText, removeKey, writeJson, writeText } from '../storage.js'

const storedValue = (key, read) => ({
  read: () => read(key),
  write: (value) => writeJson(key, value),
  remove: () => removeKey(key),
  /** True for a `storage` event (another page's write) that may have changed the value. */
  changedBy: (event) => event.key === null || event.key === key,
})

/** The whole note list. */
export const storedList = storedValue(StorageKeys.cachedNotes, readJsonList)
/** The queue of offline changes, entries as stored. */
export const storedQueue = storedValue(StorageKeys.offlineMutations, readJsonList)
/** The ids of notes refused for good, as stored. */
export const storedRefused = storedValue(StorageKeys.refusedNotes, readJsonList)
/** Temporary ids and the service ids their creations got. */
export const storedIdMap = storedValue(StorageKeys.replacedIds, (key) => readJson(key, {}))

/** One copy per note id. */
export const noteCopies = {
  read: (id) => readJson(cachedNoteKey(id), null),
  write: (id, note) => writeJson(cachedNoteKey(id), note),
  readText: (id) => readText(cachedNoteKey(id)),
  writeText: (id, text) => writeText(cachedNoteKey(id), text),
  remove: (id) => removeKey(cachedNoteKey(id)),

  /** Removes every copy but those whose id `keep(id)` holds on to. */
  removeAllBut(keep) {
    for (const key of keysWithPrefix(StorageKeys.cachedNotePrefix)) {
      if (!keep(key.slice(StorageKeys.cachedNotePrefix.length))) removeKey(key)
    }
  },
}

/** Removes every note copy, the list, the queue, the refused notes and the id mapping. */
export function removeNoteCaches() {
  noteCopies.removeAllBut(() => false)
  storedList.remove()
  storedQueue.remove()
  storedRefused.remove()
  storedIdMap.remove()
}
