// Sends the queued offline changes to the service: creations first, then updates, in queue
// order. One replay runs at a time across the page and the other windows; a trigger during a
// replay waits for it, and the replay then runs once more for what was queued meanwhile.
//
// Each entry's outcome is stored before the next request goes out, so a program that ends at
// any moment of a replay never sends a change twice on its next start. A creation whose answer
// was lost with the program is found in the service's list, read once before the creations.

import { errorText, failureStatus } from '../httpError.js'
import { sessionGeneration } from '../sessionEvents.js'
import { runExclusive } from './accountScope.js'
import { findCreatedNote } from './createdNoteLookup.js'
import { resolveConflict } from './conflictRule.js'
import { CREATE_FIELDS, UPDATE_FIELDS, isTemporaryId, pick } from './noteRecords.js'
import { replayFailureOutcome } from './offlineQueue.js'

// Windows of the same origin share the queue; the lock keeps their replays apart too.
function acrossWindows(task) {
  const locks = typeof navigator !== 'undefined' ? navigator.locks : undefined
  return locks?.request ? locks.request('velnor-offline-replay', task) : task()
}

/**
 * The notes store's replay. `replay(port)` replays the queue through `port`, the store's
 * interface for it:
 * - `readQueue()`, `localCopy(id)`, `resolveId(id)`, `endpoints()`;
 * - `knownBefore(id, timeMs)`: whether the store knew the note before that time;
 * - `adoptCreated(temporaryId, record, changedMeanwhile)`, `adoptUpdated(id, record, changedMeanwhile)`:
 *   store the service's answer and take the entry out of the queue;
 * - `refuse(id, text, changedMeanwhile)`: the entry leaves the queue, its note stays with `syncError`;
 * - `settle(id, changedMeanwhile)`: the entry leaves the queue;
 * - `keepConflictCopy(fields)`: makes the note that keeps the service's text after a conflict
 *   (queued like any creation when the service cannot take it; a refusal is thrown);
 *   `rebase(id, version)`: the queued update now starts from that version;
 * - `announceConflictCopies(copies)`: the one message naming the copies a replay made;
 * - `reportUnreachable(error)`, `finished()`.
 * The store reports every local change through `noteChangedLocally`, so that a change made while
 * its note's request is on its way is not lost; `running()` answers the replay running now, or null.
 */
export function createOfflineReplay() {
  let running = null
  // Whether to run once more, and the entry whose request is on its way with whether its note
  // changed locally meanwhile.
  // The copies made for conflicts in this run, named together in one message at its end.
  const run = { again: false, inFlight: null, copies: [] }

  function replay(port) {
    if (running) {
      run.again = true
      return running
    }
    running = (async () => {
      try {
        do {
          run.again = false
          await runExclusive(() => acrossWindows(() => replayOnce(run, port)))
        } while (run.again)
      } finally {
        running = null
      }
    })()
    return running
  }

  function noteChangedLocally(noteId) {
    if (run.inFlight?.noteId === noteId) run.inFlight.changed = true
  }

  return { replay, noteChangedLocally, running: () => running }
}

const NEXT = 'next'
const STOP = 'stop'

// A note changed elsewhere again and again while its update goes out: after this many conflicts
// in one replay the entry waits for the next one.
const MAX_CONFLICTS = 3

const updateBody = (copy, version) => (version ? { ...pick(copy, UPDATE_FIELDS), version } : pick(copy, UPDATE_FIELDS))

/**
 * After a conflict on a queued update: the service's text is kept as a copy where the queued one
 * would write over it, and the entry is based on the service's version. Answers {version}, or
 * {failure, outcome}: "stop" when the service could not be read, "refuse" when it refused the
 * copy, so that nothing is written over.
 */
async function keepServiceText(port, api, noteId, queued, copies) {
  let service
  try {
    service = await api.get(noteId)
  } catch (error) {
    return { failure: error, outcome: 'stop' }
  }
  const { send, copy } = resolveConflict({ saving: pick(queued, ['title', 'content']), service })
  if (copy) {
    try {
      const kept = await port.keepConflictCopy(copy)
      copies.push({ id: kept.id, title: kept.title, noteId })
    } catch (error) {
      return { failure: error, outcome: 'refuse' }
    }
  }
  port.rebase(noteId, send.version)
  return { version: send.version }
}

/**
 * Sends a queued update with the version its edit started from, so that a note changed elsewhere
 * meanwhile is answered with a conflict; an entry queued without one goes out as the queued state
 * alone. After a conflict it goes again against the service's version. Answers {answer}, or
 * {failure, outcome} with what becomes of the entry ("later": it stays queued).
 */
async function sendUpdate(port, api, entry, queued, copies) {
  let copy = queued
  let version = entry.version
  for (let conflicts = 0; ; conflicts += 1) {
    try {
      return { answer: await api.update(entry.noteId, updateBody(copy, version)) }
    } catch (error) {
      const outcome = replayFailureOutcome('update', failureStatus(error))
      if (outcome !== 'resolve') return { failure: error, outcome }
      if (conflicts === MAX_CONFLICTS) return { failure: error, outcome: 'later' }
      const kept = await keepServiceText(port, api, entry.noteId, copy, copies)
      if (kept.failure) return kept
      version = kept.version
      // What was typed while the conflict was dealt with goes out too.
      copy = port.localCopy(entry.noteId) ?? copy
    }
  }
}

async function sendCreate(api, body) {
  try {
    return { answer: await api.create(body) }
  } catch (error) {
    return { failure: error, outcome: replayFailureOutcome('create', failureStatus(error)) }
  }
}

function creationBody(port, copy) {
  const body = pick(copy, CREATE_FIELDS)
  const parentId = port.resolveId(copy.parent_id)
  // A notebook that never reached the service leaves its note at the top level.
  body.parent_id = isTemporaryId(parentId) ? null : (parentId ?? null)
  return body
}

async function replayEntry(run, port, api, entry, lookup) {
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
    const made = findCreatedNote(lookup.listed, body, copy.created_at, lookup.taken, port.knownBefore)
    if (made) {
      lookup.taken.add(made.id)
      port.adoptCreated(noteId, made, false)
      return NEXT
    }
    send = () => sendCreate(api, body)
  } else {
    send = () => sendUpdate(port, api, entry, copy, run.copies)
  }
  run.inFlight = { noteId, changed: false }
  const { answer, failure, outcome } = await send()
  const { changed } = run.inFlight
  run.inFlight = null
  if (changed) run.again = true

  if (!failure) {
    if (action === 'create') port.adoptCreated(noteId, answer, changed)
    else port.adoptUpdated(noteId, answer, changed)
    return NEXT
  }
  if (outcome === 'stop') {
    port.reportUnreachable(failure)
    return STOP
  }
  if (outcome === 'refuse') port.refuse(noteId, errorText(failure, 'Refused by the server'), changed)
  // Otherwise ("later") the entry stays queued for the next replay.
  return NEXT
}

/** The service's notes for the creations' look-up, or null when the list cannot be read. */
async function lookUpCreated(port, api) {
  try {
    return { listed: await api.list(), taken: new Set() }
  } catch (error) {
    port.reportUnreachable(error)
    return null
  }
}

async function replayOnce(run, port) {
  const queue = port.readQueue()
  if (queue.length === 0) return
  // Nothing goes out with the session of another account, or with none.
  const generation = sessionGeneration()
  const api = port.endpoints()
  run.copies = []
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
        if ((await replayEntry(run, port, api, entry, lookup)) === STOP) break
      }
    }
  } finally {
    run.inFlight = null
    port.announceConflictCopies(run.copies)
    port.finished()
  }
}
