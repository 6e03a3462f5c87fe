// Whether what the page stores reaches the disk. The engine takes every write into memory and
// never tells the page when writing it out fails (a full or read-only file system): after such a
// failure the value lives until the program ends, and failures enough make the engine give up
// what it held on disk. The host watches the folder of the page storage and tells the page. While
// that folder cannot take writes, unsent work is not stored as if it were saved (the caller keeps
// it), and once it can again everything stored is written out anew.

import { readonly, shallowRef } from 'vue'
import { hasNativeBridge, invoke, listen } from './nativeBridge.js'
import { writeAllAgain } from './storage.js'

export const PAGE_STORAGE_EVENT = 'page-storage'
const STATUS_COMMAND = 'plugin:page-storage|status'

export const DISK_TAKES_WRITES = Object.freeze({ state: 'writable', folder: '', reason: null, sinceStart: false })

const said = shallowRef(DISK_TAKES_WRITES)
const backListeners = new Set()

/** What the host said last (writable until it says otherwise, and without a host), for a view. */
export const pageStorageSaid = readonly(said)

export const reachesDisk = (health = said.value) => health.state === 'writable'

/** A message of the host as the page keeps it; anything unreadable counts as writable. */
export function readHealth(message) {
  if (!message || typeof message !== 'object' || !['full', 'not_writable'].includes(message.state)) return DISK_TAKES_WRITES
  return Object.freeze({
    state: message.state,
    folder: typeof message.folder === 'string' ? message.folder : '',
    reason: typeof message.reason === 'string' ? message.reason : null,
    sinceStart: message.sinceStart === true,
  })
}

/** True when `next` says the disk takes writes again after `previous` said it did not. */
export const cameBack = (previous, next) => !reachesDisk(previous) && reachesDisk(next)

/**
 * Takes what the host says. When the disk takes writes again, every stored key is written out
 * anew (what failed to be written out lives only in memory) and then the listeners hear it.
 */
export function takePageStorageHealth(message) {
  const next = readHealth(message)
  const back = cameBack(said.value, next)
  said.value = next
  if (!back) return
  writeAllAgain()
  for (const listener of [...backListeners]) {
    try {
      listener()
    } catch (error) {
      console.error(error)
    }
  }
}

/** `listener()` runs whenever the disk takes writes again; answers the function that stops it. */
export function onPageStorageBack(listener) {
  backListeners.add(listener)
  return () => backListeners.delete(listener)
}

/** Asks the host now (before a change is stored as saved); answers what it says. */
export async function checkPageStorage() {
  if (!hasNativeBridge()) return said.value
  try {
    takePageStorageHealth(await invoke(STATUS_COMMAND))
  } catch (error) {
    console.error('Asking whether page storage reaches the disk failed:', error)
  }
  return said.value
}

let watching = null
/** Listens for the host's word and asks once; at start, before anything is stored. */
export function watchPageStorage() {
  watching ??= (async () => {
    await listen(PAGE_STORAGE_EVENT, (event) => takePageStorageHealth(event.payload))
    await checkPageStorage()
  })().catch((error) => console.error('Watching page storage failed:', error))
  return watching
}

const reasonOf = (health) => health.reason ?? 'unknown reason'

/** The save badge's text for a change the disk cannot take now. */
export function notKeptOnDiskText(health = said.value) {
  if (health.sinceStart)
    return `Not saved: the data folder could not be written when Velnor started (${reasonOf(health)}). Copy the text elsewhere, make the folder writable and start Velnor again.`
  if (health.state === 'full') return 'Not saved: the disk is full. The text stays here, and it is saved once there is room.'
  return `Not saved: the data folder cannot be written (${reasonOf(health)}). The text stays here, and it is saved once it can be.`
}

/** The failure of a change that was not stored because the disk cannot take it (a not-kept one). */
export function notKeptOnDisk(health = said.value) {
  const error = new Error(notKeptOnDiskText(health))
  error.notKept = true
  return error
}

/** The line the sign-in page shows while the disk cannot take writes, or null. */
export function diskProblemLine(health = said.value) {
  if (reachesDisk(health)) return null
  const folder = health.folder || 'its data folder'
  const why = health.state === 'full' && !health.sinceStart ? 'the disk is full' : reasonOf(health)
  const start = `Velnor cannot save to ${folder}: ${why}.`
  if (health.sinceStart) return `${start} Nothing you do now is kept after Velnor ends: make the folder writable and start Velnor again.`
  return `${start} Until it can, nothing new is kept after Velnor ends.`
}
