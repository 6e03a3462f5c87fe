// The tags store's copy of the tag list in web storage. Its own module, so that accountScope.js,
// which the store listens to, can drop it when the caches change hands.

import { StorageKeys, readJsonList, removeKey, writeJson } from '../storage.js'

export const readCachedTags = () => readJsonList(StorageKeys.cachedTags)
export const writeCachedTags = (tags) => writeJson(StorageKeys.cachedTags, tags)
export const removeCachedTags = () => removeKey(StorageKeys.cachedTags)
