// The tags store's copy of the tag list in web storage. Its own module, so that accountScope.js,
// which the store listens to, can drop it when the caches change hands, and the notes layer can
// give it up for room.

import { reachesDisk } from '../pageStorage.js'
import { StorageKeys, readJsonList, removeKey, storedChars, writeJson } from '../storage.js'

/** @typedef {import('../records.js').Tag} Tag */

/** @returns {Tag[]} */
export const readCachedTags = () => readJsonList(StorageKeys.cachedTags)
// Tags the service can send again wait for a disk that takes them (see writeCopy in noteCache.js).
export const writeCachedTags = (tags) => reachesDisk() && writeJson(StorageKeys.cachedTags, tags)
export const removeCachedTags = () => removeKey(StorageKeys.cachedTags)
export const cachedTagsChars = () => storedChars(StorageKeys.cachedTags)
