// The agent mode of the assistant: one shared store for the run on view, its streams, the
// earlier runs of the open session and the session list. A stream feeds only the run that was
// on view when it started; leaving that run aborts it.
import { reactive, toRaw } from 'vue'
import {
  initialAgentViewState,
  isRunState,
  isTerminalRunState,
  parseAgentEvent,
  proposedActionsOfRun,
  reduceAgentEvent,
  reduceAgentEvents,
} from '../ai/agentEvents.js'
import { readSseLines } from '../ai/sseLines.js'
import { paths } from '../endpoints.js'
import { isRecord, itemsOf } from '../helpers.js'
import { errorText } from '../httpError.js'
import { getAiStream, getApi, getAuthHeaders } from '../registries.js'
import { sessionGeneration } from '../sessionEvents.js'

export const MAX_INSTRUCTION_LENGTH = 8000

const initialMembers = () => ({
  state: initialAgentViewState(),
  currentRunId: null,
  isConnecting: false,
  agentError: null,
  agentStatus: null,
  sessionId: null,
  currentInstruction: '',
  sessionTurns: [],
  sessions: [],
})

const store = reactive(initialMembers())

const openStreams = new Set()
// `viewEpoch` moves on whenever the run on view is left, `loadSeq` with every call that loads a
// view, the session generation with every sign-out and change of account: an answer that finds
// one of them moved changes nothing.
let viewEpoch = 0
let loadSeq = 0
const timelinesLoading = new Set()

const textOf = (value) => (typeof value === 'string' ? value : '')
// A failure shows its own message, else the action's fallback.
const messageOf = (error, fallback) => errorText(error, fallback, { serviceText: false })

function freshState(runState, fields = {}) {
  const state = initialAgentViewState()
  if (isRunState(runState)) state.runState = runState
  state.terminal = isTerminalRunState(state.runState)
  return { ...state, ...fields }
}

/** Starts a load of a view; the answer tells whether nothing has overtaken it since. */
function beginViewLoad() {
  const seq = ++loadSeq
  const epoch = viewEpoch
  return () => seq === loadSeq && epoch === viewEpoch
}

function leaveRun() {
  viewEpoch += 1
  for (const controller of openStreams) controller.abort()
  openStreams.clear()
  store.isConnecting = false
}

async function fetchAgentStatus() {
  const generation = sessionGeneration()
  try {
    const status = await getApi().get(paths.agentStatus)
    if (generation === sessionGeneration()) store.agentStatus = status
  } catch {
    // The usage line keeps the last status.
  }
}

async function createRun(instruction) {
  store.agentError = null
  const text = typeof instruction === 'string' ? instruction : ''
  if (text.trim().length > MAX_INSTRUCTION_LENGTH) {
    store.agentError = 'Instruksi terlalu panjang (maks 8000 karakter).'
    return null
  }
  // A new key for every call; the client's one retry after a renewed token repeats this body.
  const body =
    store.sessionId === null
      ? { instruction: text, idempotency_key: crypto.randomUUID() }
      : { instruction: text, conversation_id: store.sessionId, idempotency_key: crypto.randomUUID() }
  const generation = sessionGeneration()
  try {
    const reply = await getApi().post(paths.agentRuns, body)
    if (generation !== sessionGeneration()) return null
    if (store.currentRunId !== null) {
      store.sessionTurns.push({
        instruction: store.currentInstruction,
        narrative: store.state.narrative,
        runState: store.state.runState,
        timeline: [...toRaw(store.state.timeline)],
        runId: store.currentRunId,
        timelineLoaded: true,
      })
    }
    leaveRun()
    if (reply?.conversation_id != null) store.sessionId = reply.conversation_id
    store.currentRunId = reply?.id ?? null
    store.currentInstruction = text
    store.state = freshState(reply?.state)
    void fetchAgentStatus()
    return store.currentRunId
  } catch (error) {
    if (generation === sessionGeneration()) store.agentError = messageOf(error, 'Gagal membuat run.')
    return null
  }
}

async function streamRun(runId) {
  if (!runId || runId !== store.currentRunId) return
  const epoch = viewEpoch
  const onView = () => epoch === viewEpoch && store.currentRunId === runId
  const controller = new AbortController()
  openStreams.add(controller)
  store.isConnecting = true
  try {
    let response
    try {
      response = await getAiStream()({
        path: paths.agentRunEvents(runId, store.state.lastEventSequence),
        method: 'GET',
        headers: { ...getAuthHeaders(), Accept: 'text/event-stream' },
        signal: controller.signal,
      })
    } catch (error) {
      if (onView()) {
        store.isConnecting = false
        store.agentError = messageOf(error, 'Gagal menghubungi stream.')
      }
      return
    }
    if (!onView()) return
    store.isConnecting = false
    if (!response.ok) {
      store.agentError = `Stream gagal (${response.status}).`
      return
    }
    if (!response.body) {
      store.agentError = 'Tidak ada body stream.'
      return
    }
    try {
      await readSseLines(
        response.body,
        (line) => {
          if (!onView()) return
          const event = parseAgentEvent(line)
          if (!event || (event.run_id !== '' && event.run_id !== runId)) return
          const next = reduceAgentEvent(toRaw(store.state), event)
          if (next !== toRaw(store.state)) store.state = next
        },
        { keepLastLine: true },
      )
    } catch (error) {
      if (onView()) store.agentError = messageOf(error, 'Stream terputus.')
    }
  } finally {
    openStreams.delete(controller)
  }
}

async function loadRun(runId) {
  const current = beginViewLoad()
  try {
    const reply = await getApi().get(paths.agentRun(runId))
    if (!current()) return
    const run = isRecord(reply?.run) ? reply.run : {}
    const proposedActions = proposedActionsOfRun(reply?.actions)
    leaveRun()
    store.currentRunId = runId
    store.sessionId = run.conversation_id ?? null
    store.currentInstruction = textOf(run.instruction)
    store.state = freshState(run.state, { proposedActions, proposedActionCount: proposedActions.length })
  } catch (error) {
    if (current()) store.agentError = messageOf(error, 'Gagal memuat run.')
  }
}

async function recoverActiveRun() {
  const generation = sessionGeneration()
  let runs
  try {
    runs = itemsOf(await getApi().get(paths.agentRuns, { limit: '5' }))
  } catch {
    return null
  }
  const active = runs.find((run) => isRecord(run) && !isTerminalRunState(run.state))
  if (!active || generation !== sessionGeneration()) return null
  await loadRun(active.id)
  return active.id
}

async function decide(path, fallback) {
  const generation = sessionGeneration()
  try {
    await getApi().post(path, {})
  } catch (error) {
    if (generation === sessionGeneration()) store.agentError = messageOf(error, fallback)
  }
}

const approveRun = (runId) => decide(paths.agentRunApprove(runId), 'Gagal menyetujui run.')
const rejectRun = (runId) => decide(paths.agentRunReject(runId), 'Gagal menolak run.')

async function loadSessions() {
  const generation = sessionGeneration()
  try {
    const reply = await getApi().get(paths.agentSessions, { limit: '30' })
    if (generation === sessionGeneration()) store.sessions = itemsOf(reply)
  } catch {
    // The list stays as it was.
  }
}

async function openSession(id) {
  store.agentError = null
  const current = beginViewLoad()
  try {
    const reply = await getApi().get(paths.agentSession(id))
    if (!current()) return
    const runs = Array.isArray(reply?.runs) ? reply.runs.filter(isRecord) : []
    leaveRun()
    store.sessionTurns = runs.map((run) => ({
      instruction: textOf(run.instruction),
      narrative: textOf(run.narrative),
      runState: textOf(run.state),
      timeline: [],
      runId: textOf(run.run_id),
      timelineLoaded: false,
    }))
    store.sessionId = id
    store.currentRunId = null
    store.currentInstruction = ''
    store.state = freshState()
  } catch (error) {
    if (current()) store.agentError = messageOf(error, 'Failed to open session.')
  }
}

async function loadTurnTimeline(index) {
  const turn = store.sessionTurns[index]
  if (!turn || !turn.runId || turn.timelineLoaded || timelinesLoading.has(turn.runId)) return
  const { runId } = turn
  timelinesLoading.add(runId)
  let timeline = []
  try {
    const events = itemsOf(await getApi().get(paths.agentRunTimeline(runId)))
      .filter((item) => isRecord(item) && typeof item.type === 'string' && item.type !== '')
      .map((item) => ({
        type: item.type,
        run_id: runId,
        sequence: typeof item.sequence === 'number' ? item.sequence : 0,
        payload: isRecord(item.payload) ? item.payload : {},
      }))
    timeline = reduceAgentEvents(initialAgentViewState(), events).timeline
  } catch {
    // The turn shows that it has no steps.
  } finally {
    timelinesLoading.delete(runId)
  }
  // The list of turns may have been replaced meanwhile; the answer goes to its own run only.
  const target = store.sessionTurns.find((entry) => entry.runId === runId && !entry.timelineLoaded)
  if (!target) return
  target.timeline = timeline
  target.timelineLoaded = true
}

function startNewSession() {
  leaveRun()
  store.sessionId = null
  store.sessionTurns = []
  store.currentInstruction = ''
  store.currentRunId = null
  store.agentError = null
  store.state = freshState()
}

async function deleteSession(id) {
  const generation = sessionGeneration()
  try {
    await getApi().del(paths.agentSession(id))
  } catch (error) {
    if (generation === sessionGeneration()) store.agentError = messageOf(error, 'Failed to delete session.')
    return
  }
  store.sessions = store.sessions.filter((session) => session.id !== id)
  if (store.sessionId === id) startNewSession()
}

/** Restores every member of the agent store; the streams of the run on view are aborted. */
export function resetAgent() {
  leaveRun()
  loadSeq += 1
  timelinesLoading.clear()
  Object.assign(store, initialMembers())
}

Object.assign(store, {
  fetchAgentStatus,
  createRun,
  streamRun,
  loadRun,
  recoverActiveRun,
  approveRun,
  rejectRun,
  loadSessions,
  openSession,
  loadTurnTimeline,
  deleteSession,
  startNewSession,
})

/** The shared agent store: its members and its actions. */
export function useAgent() {
  return store
}
