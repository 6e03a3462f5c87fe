// The host's journal of unsent work: every change of a key that holds what the notes service has
// not taken yet is written through the host too, which answers once it is on disk; a local
// change is called saved only then. At start the journal puts back what page storage lost (a
// kill or power loss before the engine wrote it out, or storage the engine held in memory).

import { hasNativeBridge, invoke } from '../nativeBridge.js'
import { StorageKeys, keysWithPrefix, onStorageWrite, readJsonList, readText, writeText } from '../storage.js'
import { journalChange, mayHoldUnsentWork, restoreWrites, unsentKeys, wantedEntries } from './journalPlan.js'

const WRITE_COMMAND = 'plugin:journal|write'
const ENTRIES_COMMAND = 'plugin:journal|entries'

// What the journal took from this page last (key to text).
let sent = new Map()
// The write in progress or done last, and the one that waits for it (it reads storage as it starts).
let latest = Promise.resolve()
let waiting = null

function currentEntries() {
  const keys = unsentKeys({
    queue: readJsonList(StorageKeys.offlineMutations),
    refused: readJsonList(StorageKeys.refusedNotes),
    stashKeys: keysWithPrefix(StorageKeys.accountStashPrefix),
  })
  return wantedEntries(keys, readText)
}

async function writeJournal() {
  waiting = null
  const wanted = currentEntries()
  await invoke(WRITE_COMMAND, journalChange(sent, wanted))
  sent = wanted
}

/**
 * Has the journal take storage's unsent work as it is now; answers once the host has it on disk.
 * Writes follow each other, and a write not yet begun serves every call made meanwhile.
 */
export function journalUnsentWork() {
  if (!hasNativeBridge()) return Promise.resolve()
  if (waiting) return waiting
  waiting = latest.catch(() => {}).then(writeJournal)
  latest = waiting
  return waiting
}

/** Answers once the unsent work stored until now is on disk; rejects with the host's reason. */
export const unsentWorkKept = () => waiting ?? latest

/** The failure of a local change that the journal could not take: only the page holds it on disk. */
export function notKeptByJournal(error) {
  const failure = new Error(`Not saved: the text could not be written to the disk (${String(error?.message ?? error)}). The text stays here, and it is saved once it can be.`)
  failure.notKept = true
  return failure
}

/** At start, before anything reads the caches: puts back what storage lost, then keeps watch. */
export async function restoreUnsentWork() {
  if (!hasNativeBridge()) return
  try {
    const journal = await invoke(ENTRIES_COMMAND)
    for (const [key, text] of restoreWrites(journal, readText)) writeText(key, text)
    sent = new Map(Object.entries(journal ?? {}))
  } catch (error) {
    console.error('Reading the journal of unsent work failed:', error)
  }
  onStorageWrite((key) => {
    if (mayHoldUnsentWork(key)) journalUnsentWork().catch((error) => console.error('Writing the journal of unsent work failed:', error))
  })
  // Storage may hold unsent work that the journal does not (written by an earlier version).
  await journalUnsentWork().catch((error) => console.error('Writing the journal of unsent work failed:', error))
}
