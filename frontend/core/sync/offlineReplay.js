// Sends the queued offline changes to the service: creations first, then updates, in queue
// order. One replay runs at a time across the page and the other windows; a trigger during a
// replay waits for it, and the replay then runs once more for what was queued meanwhile.
//
// Each entry's outcome is stored before the next request goes out, so a program that ends at
// any moment of a replay never sends a change twice on its next start. A creation whose answer
// was lost with the program is found in the service's list, read once before the creations.

import { runExclusive } from '../accountScope.js'
import { findCreatedNote } from '../createdNoteLookup.js'
import { errorText, failureStatus } from '../httpError.js'
import { CREATE_FIELDS, UPDATE_FIELDS, pick } from '../noteRecords.js'
import { replayFailureOutcome } from '../offlineQueue.js'
import { isTemporaryId } from '../records.js'
import { sessionGeneration } from '../sessionEvents.js'

let running = null
let runAgain = false
// The entry whose request is on its way, and whether its note changed locally meanwhile.
let inFlight = null

/** The notes store reports every local change here, so a change made meanwhile is not lost. */
export function noteChangedLocally(noteId) {
  if (inFlight?.noteId === noteId) inFlight.changed = true
}

/** The replay running now, or null. */
export const replayInFlight = () => running

// Windows of the same origin share the queue; the lock keeps their replays apart too.
function acrossWindows(task) {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined
  return locks?.request ? locks.request('velnor-offline-replay', task) : task()
}

/**
 * Replays the queue through `port`, the notes store's interface for it:
 * - `readQueue()`, `localCopy(id)`, `resolveId(id)`, `endpoints()`;
 * - `adoptCreated(temporaryId, record, changedMeanwhile)`, `adoptUpdated(id, record, changedMeanwhile)`:
 *   store the service's answer and take the entry out of the queue;
 * - `refuse(id, text, changedMeanwhile)`: the entry leaves the queue, its note stays with `syncError`;
 * - `settle(id, changedMeanwhile)`: the entry leaves the queue;
 * - `reportUnreachable(error)`, `finished()`.
 */
export function replayOfflineMutations(port) {
  if (running) {
    runAgain = true
    return running
  }
  running = (async () => {
    try {
      do {
        runAgain = false
        await runExclusive(() => acrossWindows(() => replayOnce(port)))
      } while (runAgain)
    } finally {
      running = null
    }
  })()
  return running
}

const NEXT = 'next'
const STOP = 'stop'

function creationBody(port, copy) {
  const body = pick(copy, CREATE_FIELDS)
  const parentId = port.resolveId(copy.parent_id)
  // A notebook that never reached the service leaves its note at the top level.
  body.parent_id = isTemporaryId(parentId) ? null : (parentId ?? null)
  return body
}

async function replayEntry(port, api, entry, lookup) {
  const { action, noteId } = entry
  const copy = port.localCopy(noteId)
  if (!copy) {
    port.settle(noteId, false)
    return NEXT
  }
  let send
  if (action === 'create') {
    const body = creationBody(port, copy)
    // The temporary note was made, and its creation queued, at its `created_at`.
    const made = findCreatedNote(lookup.listed, body, copy.created_at, lookup.taken)
    if (made) {
      lookup.taken.add(made.id)
      port.adoptCreated(noteId, made, false)
      return NEXT
    }
    send = () => api.create(body)
  } else {
    // No version: the queued state is what the user last saw and wrote.
    send = () => api.update(noteId, pick(copy, UPDATE_FIELDS))
  }
  inFlight = { noteId, changed: false }
  let answer
  let failure = null
  try {
    answer = await send()
  } catch (error) {
    failure = error
  }
  const { changed } = inFlight
  inFlight = null
  if (changed) runAgain = true

  if (!failure) {
    if (action === 'create') port.adoptCreated(noteId, answer, changed)
    else port.adoptUpdated(noteId, answer, changed)
    return NEXT
  }
  const outcome = replayFailureOutcome(action, failureStatus(failure))
  if (outcome === 'stop') {
    port.reportUnreachable(failure)
    return STOP
  }
  if (outcome === 'refuse') port.refuse(noteId, errorText(failure, 'Refused by the server'), changed)
  else port.settle(noteId, changed)
  return NEXT
}

/** The service's notes for the creations' look-up, or null when the list cannot be read. */
async function lookUpCreated(port, api) {
  try {
    const listed = await api.list()
    return { listed: Array.isArray(listed) ? listed : [], taken: new Set() }
  } catch (error) {
    port.reportUnreachable(error)
    return null
  }
}

async function replayOnce(port) {
  const queue = port.readQueue()
  if (queue.length === 0) return
  // Nothing goes out with the session of another account, or with none.
  const generation = sessionGeneration()
  const api = port.endpoints()
  try {
    for (const action of ['create', 'update']) {
      let lookup = null
      for (const entry of queue) {
        if (entry.action !== action) continue
        if (generation !== sessionGeneration()) return
        if (action === 'create' && !lookup) {
          // Without the list no creation goes out: it might make its note a second time.
          lookup = await lookUpCreated(port, api)
          if (!lookup) break
          if (generation !== sessionGeneration()) return
        }
        if ((await replayEntry(port, api, entry, lookup)) === STOP) break
      }
    }
  } finally {
    inFlight = null
    port.finished()
  }
}
