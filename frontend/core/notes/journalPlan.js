// Which page-storage keys hold the work the notes service has not taken yet, and what the host's
// journal of them needs to hear: pure functions over the texts storage holds. The journal keeps
// these keys on disk the moment they change, since the engine writes page storage out seconds
// later; at start it puts back what storage lost.

import { StorageKeys, cachedNoteKey } from '../storage.js'

// Keys of unsent work whatever the queue names: the queue, the id mapping of notes created here,
// the refusals, the account the caches belong to, and other accounts' set-aside work.
const FIXED_KEYS = [StorageKeys.offlineMutations, StorageKeys.replacedIds, StorageKeys.refusedNotes, StorageKeys.cacheOwner]

/** True when a write of `key` may change unsent work (a note copy may be one of a queued note). */
export const mayHoldUnsentWork = (key) =>
  key === null || FIXED_KEYS.includes(key) || key.startsWith(StorageKeys.accountStashPrefix) || key.startsWith(StorageKeys.cachedNotePrefix)

/**
 * The keys of unsent work: the fixed ones, the set-aside work of `stashKeys`, and the copies of
 * the notes `queue` names (entries as stored) and of the `refused` ids.
 */
export function unsentKeys({ queue, refused, stashKeys }) {
  const ids = new Set()
  for (const entry of Array.isArray(queue) ? queue : []) if (typeof entry?.noteId === 'string') ids.add(entry.noteId)
  for (const id of Array.isArray(refused) ? refused : []) if (typeof id === 'string') ids.add(id)
  return [...FIXED_KEYS, ...stashKeys, ...[...ids].map(cachedNoteKey)]
}

/** The journal as it should be: each of `keys` that storage holds (`readText(key)`), with its text. */
export function wantedEntries(keys, readText) {
  const entries = new Map()
  for (const key of keys) {
    const text = readText(key)
    if (text !== null) entries.set(key, text)
  }
  return entries
}

/**
 * The write that turns the journal from `sent` (what this page last had it take) into `wanted`:
 * the texts that differ, and the names of every key to keep, so that keys no longer wanted go,
 * also those another page had it take.
 */
export function journalChange(sent, wanted) {
  const put = {}
  for (const [key, text] of wanted) if (sent.get(key) !== text) put[key] = text
  return { put, keep: [...wanted.keys()] }
}

/**
 * What to write back into storage at start: every key of the journal (an object from key to
 * text) whose text storage does not hold as it is, the queue last so that it never names a copy
 * not yet written.
 */
export function restoreWrites(journal, readText) {
  if (!journal || typeof journal !== 'object') return []
  const writes = Object.entries(journal).filter(([key, text]) => typeof text === 'string' && readText(key) !== text)
  const queueLast = (entry) => (entry[0] === StorageKeys.offlineMutations ? 1 : 0)
  return writes.sort((a, b) => queueLast(a) - queueLast(b))
}
