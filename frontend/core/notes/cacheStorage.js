// The notes layer's keys in web storage, read and written as storage holds them: the one module
// that names them. noteCache.js gives them their meaning for the notes store; accountScope.js
// moves them between accounts as they are, which is why this module imports neither.

import {
  StorageKeys,
  cachedNoteKey,
  charsToStore,
  keysWithPrefix,
  readJson,
  readJsonList,
  readText,
  removeKey,
  storedChars,
  writeJson,
  writeText,
} from '../storage.js'

const storedValue = (key, read) => ({
  read: () => read(key),
  write: (value) => writeJson(key, value),
  writeText: (text) => writeText(key, text),
  remove: () => removeKey(key),
  /** The characters it takes in storage, and those that writing `text` would add. */
  chars: () => storedChars(key),
  charsToStore: (text) => charsToStore(key, text),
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
/** The ids of the stored note copies, least recently used first, as stored. */
export const storedCopyOrder = storedValue(StorageKeys.noteCopyOrder, readJsonList)

const idOfKey = (key) => key.slice(StorageKeys.cachedNotePrefix.length)

/** One copy per note id. */
export const noteCopies = {
  read: (id) => readJson(cachedNoteKey(id), null),
  write: (id, note) => writeJson(cachedNoteKey(id), note),
  readText: (id) => readText(cachedNoteKey(id)),
  writeText: (id, text) => writeText(cachedNoteKey(id), text),
  remove: (id) => removeKey(cachedNoteKey(id)),
  chars: (id) => storedChars(cachedNoteKey(id)),
  charsToStore: (id, text) => charsToStore(cachedNoteKey(id), text),
  /** The ids of every stored copy. */
  ids: () => keysWithPrefix(StorageKeys.cachedNotePrefix).map(idOfKey),
  /** The characters every stored copy takes together. */
  totalChars: () => keysWithPrefix(StorageKeys.cachedNotePrefix).reduce((sum, key) => sum + storedChars(key), 0),
  /** True for a `storage` event (another page's write) that may have changed a copy. */
  changedBy: (event) => event.key === null || event.key.startsWith(StorageKeys.cachedNotePrefix),

  /** Removes every copy but those whose id `keep(id)` holds on to. */
  removeAllBut(keep) {
    for (const id of noteCopies.ids()) {
      if (!keep(id)) removeKey(cachedNoteKey(id))
    }
  },
}

/** Removes every note copy, their order, the list, the queue, the refused notes and the id mapping. */
export function removeNoteCaches() {
  noteCopies.removeAllBut(() => false)
  storedCopyOrder.remove()
  storedList.remove()
  storedQueue.remove()
  storedRefused.remove()
  storedIdMap.remove()
}
