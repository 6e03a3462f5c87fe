// The note caches and the offline queue carry no account of their own, and both windows share
// them. They are tied to one account here: when another account signs in, the previous one's
// unsent work (its queue, its refused notes and their note copies) is set aside under its id and
// comes back when it signs in again; the rest of its caches are dropped, since the service can
// send them again.
//
// The note copies of work set aside stay under their own keys, fenced off from every other
// account: setting work aside needs no room beyond one small record, so a full storage never
// forces a choice between losing it and showing it to the next account.

import { advanceSessionGeneration } from '../sessionEvents.js'
import { StorageKeys, charsToStore, keysWithPrefix, readJson, readText, removeKey, writeJson, writeText } from '../storage.js'
import { removeCachedTags } from '../stores/tagsCache.js'
import { noteCopies, removeNoteCaches, storedIdMap, storedList, storedQueue, storedRefused } from './cacheStorage.js'
import { isTemporaryId } from './noteRecords.js'
import { enqueue, enqueueLocalChange } from './offlineQueue.js'
import { writeKeeping } from './storageRoom.js'

export const STORAGE_FULL_ON_SWITCH = 'Could not keep the unsent changes of the previous account: storage is full'

const ownerListeners = new Set()
let tail = Promise.resolve()
let fence = null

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

function readStash(userId) {
  const stash = readJson(stashKey(userId), null)
  return stash && typeof stash === 'object' ? stash : null
}

const listOf = (value) => (Array.isArray(value) ? value : [])

/** True for a note whose copy belongs to work that another account set aside. */
export function isFencedNote(noteId) {
  if (!fence) {
    fence = new Set()
    const owner = cacheOwner()
    for (const key of keysWithPrefix(StorageKeys.accountStashPrefix)) {
      if (key === stashKey(owner)) continue
      for (const id of listOf(readJson(key, null)?.noteIds)) fence.add(id)
    }
  }
  return fence.has(noteId)
}

function setAside(owner) {
  const queue = storedQueue.read().filter((entry) => typeof entry?.noteId === 'string')
  const refused = storedRefused.read().filter((id) => typeof id === 'string')
  const kept = new Set([...queue.map((entry) => entry.noteId), ...refused])

  // Free space first: what the service can send again goes.
  noteCopies.removeAllBut((id) => kept.has(id) || isFencedNote(id))
  storedList.remove()
  removeCachedTags()
  storedIdMap.remove()
  if (kept.size === 0) return true

  const earlier = readStash(owner)
  const earlierQueue = listOf(earlier?.queue).filter((entry) => !kept.has(entry?.noteId))
  const stash = {
    queue: [...earlierQueue, ...queue],
    refused: [...new Set([...listOf(earlier?.refused), ...refused])],
    noteIds: [...new Set([...listOf(earlier?.noteIds), ...kept])],
  }
  if (earlier?.notes) stash.notes = earlier.notes
  if (!writeJson(stashKey(owner), stash)) return false
  storedQueue.remove()
  storedRefused.remove()
  return true
}

/** The copy of a note in set-aside work: inside the record, or under its own fenced key. */
function heldCopy(stash, noteId) {
  const text = stash.notes?.[noteId] ?? (listOf(stash.noteIds).includes(noteId) ? noteCopies.readText(noteId) : null)
  try {
    return typeof text === 'string' ? JSON.parse(text) : null
  } catch {
    return null
  }
}

/**
 * Writes unsent work with `write()`, which needs `chars` more characters; storage that refuses
 * gives up what the service can send again first, never a copy of `held` ids or of work set
 * aside. Answers whether it was written.
 */
function writeKept(write, chars, held) {
  return writeKeeping(write, chars, { keep: (id) => held.has(id) || isFencedNote(id) }).written
}

/**
 * Adds a change of `userId`, whose work another account's sign-in has set aside, to that work:
 * `makeCopy(heldCopy)` answers the note's copy from the one set aside already (or null). The
 * copy travels inside the record, so that no note key the other account can see holds it.
 * Answers false when storage refuses it even after giving up what can be fetched again.
 */
export function setAsideChange(userId, { action, noteId }, makeCopy) {
  const owner = String(userId)
  const earlier = readStash(owner) ?? {}
  const notes = earlier.notes && typeof earlier.notes === 'object' ? earlier.notes : {}
  const queue = listOf(earlier.queue)
  const stash = {
    ...earlier,
    queue: action === 'create' ? enqueue(queue, { action, noteId }) : enqueueLocalChange(queue, noteId, { localOnly: isTemporaryId(noteId) }),
    refused: listOf(earlier.refused).filter((id) => id !== noteId),
    noteIds: [...new Set([...listOf(earlier.noteIds), noteId])],
    notes: { ...notes, [noteId]: JSON.stringify(makeCopy(heldCopy(earlier, noteId))) },
  }
  const key = stashKey(owner)
  const text = JSON.stringify(stash)
  if (!writeKept(() => writeText(key, text), charsToStore(key, text), new Set(stash.noteIds))) return false
  fence = null
  return true
}

function bringBack(userId) {
  const stash = readStash(userId)
  if (!stash) return
  const current = storedQueue.read()
  const present = new Set(current.map((entry) => entry?.noteId))
  const restored = listOf(stash.queue).filter((entry) => !present.has(entry?.noteId))
  const refused = [...new Set([...storedRefused.read(), ...listOf(stash.refused)])]
  const held = new Set([...present, ...restored.map((entry) => entry?.noteId), ...refused, ...listOf(stash.noteIds)])
  // Work set aside by an earlier version, and changes answered only after another account
  // signed in, keep their note copies inside the record. Until each is under its own key, the
  // work stays set aside: no queue entry goes without its copy.
  for (const [id, text] of Object.entries(stash.notes ?? {})) {
    if (!writeKept(() => noteCopies.writeText(id, text), noteCopies.charsToStore(id, text), held)) return
  }
  const queueText = JSON.stringify([...current, ...restored])
  const refusedText = JSON.stringify(refused)
  if (
    writeKept(() => storedQueue.writeText(queueText), storedQueue.charsToStore(queueText), held) &&
    writeKept(() => storedRefused.writeText(refusedText), storedRefused.charsToStore(refusedText), held)
  ) {
    removeKey(stashKey(userId))
  }
}

/**
 * Makes the caches and the queue belong to `userId`. Answers true when they changed hands; the
 * stores then reload their state from the caches. Caches that no account has claimed yet are
 * taken over by the first account that signs in. Throws STORAGE_FULL_ON_SWITCH, changing
 * nothing, when the previous account's unsent work cannot be set aside.
 */
export function claimCachesFor(userId) {
  if (userId === undefined || userId === null || userId === '') return false
  const id = String(userId)
  const owner = cacheOwner()
  if (owner === id) {
    // What storage had no room to bring back when the account last took the caches comes back
    // at its next start.
    bringBack(id)
    return false
  }
  if (owner && !setAside(owner)) throw new Error(STORAGE_FULL_ON_SWITCH)
  if (!writeText(StorageKeys.cacheOwner, id)) {
    if (owner) bringBack(owner)
    throw new Error(STORAGE_FULL_ON_SWITCH)
  }
  fence = null
  bringBack(id)
  fence = null
  advanceSessionGeneration()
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
    removeNoteCaches()
    removeCachedTags()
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
