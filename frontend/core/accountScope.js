// The note caches and the offline queue carry no account of their own, and both windows share
// them. They are tied to one account here: when another account signs in, the previous one's
// queued changes (with their note copies) are set aside under its id and come back when it signs
// in again; the rest of its caches are dropped, since the service can send them again.

import {
  StorageKeys,
  cachedNoteKey,
  keysWithPrefix,
  readJson,
  readJsonList,
  readText,
  removeKey,
  writeJson,
  writeText,
} from './storage.js'

const ownerListeners = new Set()
let tail = Promise.resolve()

const stashKey = (userId) => StorageKeys.accountStashPrefix + userId

/** Runs tasks one after another: the offline replay and the switch of account never overlap. */
export function runExclusive(task) {
  const run = tail.then(() => task())
  tail = run.catch(() => {})
  return run
}

export function onCacheOwnerChange(listener) {
  ownerListeners.add(listener)
  return () => ownerListeners.delete(listener)
}

export const cacheOwner = () => readText(StorageKeys.cacheOwner)

function setAside(owner) {
  const queue = readJsonList(StorageKeys.offlineMutations)
  const queuedIds = new Set(queue.map((entry) => entry?.noteId))
  const noteIdOf = (key) => key.slice(StorageKeys.cachedNotePrefix.length)

  // Free space first: what the service can send again goes.
  for (const key of keysWithPrefix(StorageKeys.cachedNotePrefix)) {
    if (!queuedIds.has(noteIdOf(key))) removeKey(key)
  }
  removeKey(StorageKeys.cachedNotes)
  removeKey(StorageKeys.cachedTags)
  if (queue.length === 0) return

  const earlier = readJson(stashKey(owner), null)
  const stash = {
    queue: [...(Array.isArray(earlier?.queue) ? earlier.queue : []), ...queue],
    notes: { ...(earlier?.notes ?? {}) },
  }
  for (const id of queuedIds) {
    const text = readText(cachedNoteKey(id))
    if (text !== null) stash.notes[id] = text
  }
  if (!writeJson(stashKey(owner), stash)) {
    // Storage is full even after freeing the caches. The changes must not reach the next
    // account, so they go; the console says so.
    console.warn('Offline changes of the previous account could not be kept:', queue.length)
  }
  for (const id of queuedIds) removeKey(cachedNoteKey(id))
  removeKey(StorageKeys.offlineMutations)
}

function bringBack(userId) {
  const stash = readJson(stashKey(userId), null)
  if (!stash) return
  for (const [id, text] of Object.entries(stash.notes ?? {})) writeText(cachedNoteKey(id), text)
  const current = readJsonList(StorageKeys.offlineMutations)
  const present = new Set(current.map((entry) => entry?.noteId))
  const restored = (Array.isArray(stash.queue) ? stash.queue : []).filter((entry) => !present.has(entry?.noteId))
  if (writeJson(StorageKeys.offlineMutations, [...current, ...restored])) removeKey(stashKey(userId))
}

/**
 * Makes the caches and the queue belong to `userId`. Answers true when they changed hands; the
 * stores then reload their state from the caches. Caches that no account has claimed yet are
 * taken over by the first account that signs in.
 */
export function claimCachesFor(userId) {
  if (userId === undefined || userId === null || userId === '') return false
  const id = String(userId)
  const owner = cacheOwner()
  if (owner === id) return false
  if (owner) setAside(owner)
  bringBack(id)
  writeText(StorageKeys.cacheOwner, id)
  for (const listener of [...ownerListeners]) {
    try {
      listener(id)
    } catch (error) {
      console.error(error)
    }
  }
  return true
}

/**
 * Removes what this device keeps of a deleted account: its AI consent and set-aside changes and,
 * when the caches are its own (or no one's), the note and tag caches, the queue and the owner;
 * the stores then drop their copies. It runs at once and again after an offline replay that was
 * under way, so that nothing such a replay writes afterwards survives.
 */
export function forgetAccountData(userId) {
  const id = userId === undefined || userId === null ? '' : String(userId)
  const forget = () => {
    if (id) {
      removeKey(stashKey(id))
      removeKey(StorageKeys.aiConsentPrefix + id)
    }
    const owner = cacheOwner()
    if (owner && owner !== id) return
    for (const key of keysWithPrefix(StorageKeys.cachedNotePrefix)) removeKey(key)
    removeKey(StorageKeys.cachedNotes)
    removeKey(StorageKeys.cachedTags)
    removeKey(StorageKeys.offlineMutations)
    removeKey(StorageKeys.cacheOwner)
    for (const listener of [...ownerListeners]) {
      try {
        listener(null)
      } catch (error) {
        console.error(error)
      }
    }
  }
  forget()
  return runExclusive(forget)
}
