// What was typed in a quick note and not saved: kept for the next opening of either quick-note
// page (Escape, Cancel or a window closed otherwise lose nothing), for the account that typed it
// only. A save clears it, and so does the end of the session.
import { StorageKeys, readJson, removeKey, writeJson } from './storage.js'

function signedInUserId() {
  const user = readJson(StorageKeys.user, null)
  const id = user && typeof user === 'object' ? user.id : null
  return typeof id === 'string' || typeof id === 'number' ? String(id) : ''
}

/** The draft of the signed-in account, or '' (none, another account's, or nobody signed in). */
export function readDraft() {
  const draft = readJson(StorageKeys.quickNoteDraft, null)
  const owner = signedInUserId()
  if (!owner || !draft || typeof draft !== 'object' || draft.owner !== owner || typeof draft.text !== 'string') return ''
  return draft.text
}

/** Keeps `text` as the signed-in account's draft; blank text keeps none. Nobody signed in: nothing. */
export function keepDraft(text) {
  if (!text.trim()) return clearDraft()
  const owner = signedInUserId()
  return owner ? writeJson(StorageKeys.quickNoteDraft, { owner, text }) : false
}

export const clearDraft = () => removeKey(StorageKeys.quickNoteDraft)

/** True for a change of page storage (its `storage` event) that can change the draft shown. */
export const touchesDraft = (key) => key === null || key === StorageKeys.quickNoteDraft || key === StorageKeys.user
