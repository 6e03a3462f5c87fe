// Sends the queued offline changes to the service: creations first, then updates, in queue
// order. One replay runs at a time across the page and the other windows; a trigger during a
// replay waits for it, and the replay then runs once more for what was queued meanwhile.

import { runExclusive } from '../accountScope.js'
import { classifyFailure } from '../httpError.js'
import { CREATE_FIELDS, UPDATE_FIELDS, pick } from '../noteRecords.js'
import { remainingAfterReplay } from '../offlineQueue.js'
import { isTemporaryId } from '../records.js'

let running = null
let runAgain = false
let changedDuringReplay = null

/** The notes store reports every local change here, so a replay in flight keeps it queued. */
export function noteChangedLocally(noteId) {
  changedDuringReplay?.add(noteId)
}


// Windows of the same origin share the queue; the lock keeps their replays apart too.
function acrossWindows(task) {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined
  return locks?.request ? locks.request('velnor-offline-replay', task) : task()
}

export function replayOfflineMutations(store) {
  if (running) {
    runAgain = true
    return running
  }
  running = (async () => {
    try {
      do {
        runAgain = false
        await runExclusive(() => acrossWindows(() => replayOnce(store)))
      } while (runAgain)
    } finally {
      running = null
    }
  })()
  return running
}

const NEXT = 'next'
const STOP = 'stop'

// A change refused for good leaves the queue (its copy stays in the note cache) and the
// replay goes on; any other failure stops the replay with the entry still queued.
function afterFailure(store, error, noteId, handled) {
  const kind = classifyFailure(error)
  if (kind === 'refused' || kind === 'conflict') {
    handled.add(noteId)
    return NEXT
  }
  store._noteFailure(error)
  return STOP
}

async function replayCreate(store, api, noteId, handled, changed) {
  const copy = store._localCopy(noteId)
  if (!copy) {
    handled.add(noteId)
    return NEXT
  }
  const body = pick(copy, CREATE_FIELDS)
  const parentId = store._resolveId(copy.parent_id)
  // A notebook that never reached the service leaves its note at the top level.
  body.parent_id = isTemporaryId(parentId) ? null : (parentId ?? null)
  let created
  try {
    created = await api.create(body)
  } catch (error) {
    return afterFailure(store, error, noteId, handled)
  }
  handled.add(noteId)
  store._adoptCreatedNote(noteId, created, changed.has(noteId))
  return NEXT
}

async function replayUpdate(store, api, noteId, handled, changed) {
  const copy = store._localCopy(noteId)
  if (!copy) {
    handled.add(noteId)
    return NEXT
  }
  let answer
  try {
    // No version: the queued state is what the user last saw and wrote.
    answer = await api.update(noteId, pick(copy, UPDATE_FIELDS))
  } catch (error) {
    return afterFailure(store, error, noteId, handled)
  }
  handled.add(noteId)
  store._adoptReplayedUpdate(noteId, answer, changed.has(noteId))
  return NEXT
}

async function replayOnce(store) {
  const queue = store._readQueue()
  if (queue.length === 0) return

  const handled = new Set()
  const changed = new Set()
  changedDuringReplay = changed
  const api = store._endpoints()
  try {
    for (const entry of queue) {
      if (entry.action !== 'create') continue
      if ((await replayCreate(store, api, entry.noteId, handled, changed)) === STOP) break
    }
    for (const entry of queue) {
      if (entry.action !== 'update' || handled.has(entry.noteId)) continue
      if ((await replayUpdate(store, api, entry.noteId, handled, changed)) === STOP) break
    }
  } finally {
    changedDuringReplay = null
    // Read again: entries queued while the replay waited on the service stay queued.
    const remaining = remainingAfterReplay(store._readQueue(), handled, changed)
    store._writeQueue(remaining)
    if (remaining.length === 0) store.offline = false
    store._writeList()
  }
}
