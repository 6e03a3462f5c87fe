// Every web-storage key the front end uses, and the one tolerant way to read and write them.
// Both windows share this storage (same origin), so the names are part of their contract.

export const StorageKeys = Object.freeze({
  serverUrl: 'server_url',
  accessToken: 'access_token',
  refreshToken: 'refresh_token',
  user: 'user',
  theme: 'theme',
  updateDismissedVersion: 'update_dismissed_version',
  cachedNotes: 'velnor_cached_notes',
  cachedNotePrefix: 'velnor_cached_note_',
  cachedTags: 'velnor_cached_tags',
  offlineMutations: 'velnor_offline_mutations',
  aiConsentPrefix: 'velnor_ai_deepseek_consent_v1:',
  // The account whose notes the caches and the queue above hold.
  cacheOwner: 'velnor_cache_owner',
  // Another account's queued changes and their note copies, kept until it signs in again.
  accountStashPrefix: 'velnor_account_stash_',
  // Temporary note ids and the service ids the replay got for them, for copies written before.
  replacedIds: 'velnor_replaced_ids',
  // Ids of notes whose queued change the service refused for good; their copies carry `syncError`.
  refusedNotes: 'velnor_refused_notes',
  // The notes-service address that issued the stored session.
  sessionServer: 'velnor_session_server',
  // The ids of the stored note copies, least recently used first: the order they are given up in.
  noteCopyOrder: 'velnor_note_copy_order',
  // What was typed in a quick note and not saved, with the id of the account that typed it.
  quickNoteDraft: 'velnor_quick_note_draft',
})

export const cachedNoteKey = (noteId) => StorageKeys.cachedNotePrefix + noteId

const writeListeners = new Set()

/** `listener(key)` hears every write and removal of a key (null: many keys); answers its stop. */
export function onStorageWrite(listener) {
  writeListeners.add(listener)
  return () => writeListeners.delete(listener)
}

function wrote(key) {
  for (const listener of writeListeners) {
    try {
      listener(key)
    } catch (error) {
      console.error(error)
    }
  }
}

function storage() {
  try {
    return window.localStorage ?? null
  } catch {
    // Storage can be switched off or refused for the origin.
    return null
  }
}

/** The stored text, or null when the key is missing or storage is unavailable. */
export function readText(key) {
  try {
    return storage()?.getItem(key) ?? null
  } catch {
    return null
  }
}

/** Writes the text; answers false (and leaves the old value in place) when storage refuses. */
export function writeText(key, value) {
  const store = storage()
  if (!store) return false
  try {
    store.setItem(key, String(value))
    wrote(key)
    return true
  } catch {
    return false
  }
}

export function removeKey(key) {
  try {
    storage()?.removeItem(key)
    wrote(key)
    return true
  } catch {
    return false
  }
}

/**
 * Writes every key again, removed and set to its value, so that the engine writes them all out
 * once more: after a failed write-out it holds a value in memory only, and it writes nothing for
 * a value set to what it holds already.
 */
export function writeAllAgain() {
  const store = storage()
  if (!store) return
  try {
    const entries = []
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i)
      if (key !== null) entries.push([key, store.getItem(key)])
    }
    for (const [key, value] of entries) {
      store.removeItem(key)
      if (value !== null) store.setItem(key, value)
    }
  } catch (error) {
    console.error('Writing page storage out again failed:', error)
  }
}

/** The characters a key holds in storage, its name included (as the engine counts its quota). */
export function storedChars(key) {
  const text = readText(key)
  return text === null ? 0 : key.length + text.length
}

/** The characters storage needs beyond what it holds now to write `text` under `key`. */
export function charsToStore(key, text) {
  const held = readText(key)
  return held === null ? key.length + text.length : text.length - held.length
}

/** The parsed value, or `fallback` for a missing key, bad JSON or no storage. */
export function readJson(key, fallback = null) {
  const text = readText(key)
  if (text === null) return fallback
  try {
    return JSON.parse(text)
  } catch {
    return fallback
  }
}

/** Like readJson, but anything that is not an array reads as an empty list. */
export function readJsonList(key) {
  const value = readJson(key, [])
  return Array.isArray(value) ? value : []
}

export function writeJson(key, value) {
  let text
  try {
    text = JSON.stringify(value)
  } catch {
    return false
  }
  return writeText(key, text)
}

/** Every stored key that starts with `prefix`. */
export function keysWithPrefix(prefix) {
  const store = storage()
  if (!store) return []
  const keys = []
  try {
    for (let i = 0; i < store.length; i += 1) {
      const key = store.key(i)
      if (key !== null && key.startsWith(prefix)) keys.push(key)
    }
  } catch {
    return keys
  }
  return keys
}
