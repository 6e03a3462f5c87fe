// The agent run protocol: one stream line into an AgentEvent, and the pure reducer that folds
// events into the view of a run. A stored timeline is rebuilt with the same reducer.
import { isRecord } from '../helpers.js'
import { parseDataLine } from './sseLines.js'

export const AGENT_RUN_STATES = Object.freeze([
  'queued',
  'planning',
  'awaiting_approval',
  'executing',
  'completed',
  'partially_completed',
  'failed',
  'rejected',
])

const TERMINAL_RUN_STATES = Object.freeze(['completed', 'partially_completed', 'failed', 'rejected'])

export const THINKING_CUT = 400
export const FINAL_CUT = 1000
export const DEFAULT_ERROR_TEXT = 'Terjadi kesalahan.'

export const isRunState = (value) => AGENT_RUN_STATES.includes(value)
export const isTerminalRunState = (value) => TERMINAL_RUN_STATES.includes(value)

// A payload field counts only with the right JSON type.
const textOf = (value) => (typeof value === 'string' ? value : undefined)
const numberOf = (value) => (typeof value === 'number' ? value : undefined)

/** The text whole when it has at most `limit` UTF-16 units, else its start and "...". */
export function cutText(text, limit) {
  return text.length > limit ? `${text.slice(0, limit)}...` : text
}

export function initialAgentViewState() {
  return {
    runState: 'queued',
    lastEventSequence: 0,
    narrative: '',
    error: null,
    errorCode: null,
    timeline: [],
    proposedActionCount: 0,
    proposedActions: [],
    terminal: false,
  }
}

/** One trimmed stream line as an AgentEvent, or null for a line that carries no event. */
export function parseAgentEvent(line) {
  const value = parseDataLine(line)
  if (!isRecord(value)) return null
  const type = textOf(value.type)
  if (!type) return null
  return {
    type,
    run_id: textOf(value.run_id) ?? '',
    sequence: numberOf(value.sequence) ?? 0,
    payload: isRecord(value.payload) ? value.payload : {},
  }
}

/** The entries of an "approval_required" payload that describe a change, in order. */
export function proposedActionsOf(actions) {
  if (!Array.isArray(actions)) return []
  return actions
    .filter((entry) => isRecord(entry) && typeof entry.sequence === 'number')
    .map((entry) => ({
      sequence: entry.sequence,
      tool: textOf(entry.tool) ?? '',
      risk: textOf(entry.risk) ?? 'mutation',
      preview: isRecord(entry.preview) ? entry.preview : {},
      expectedVersion: numberOf(entry.expected_version) ?? null,
    }))
}

/** The pending actions of a run as the service lists them, as proposed actions. */
export function proposedActionsOfRun(actions) {
  if (!Array.isArray(actions)) return []
  return actions
    .filter((action) => isRecord(action) && action.state === 'pending')
    .map((action) => ({
      sequence: action.sequence,
      tool: textOf(action.tool_name) ?? '',
      risk: textOf(action.risk) ?? 'mutation',
      preview: isRecord(action.preview_json) ? action.preview_json : {},
      expectedVersion: numberOf(action.expected_version) ?? null,
    }))
}

function toolResultSummary(payload) {
  const error = textOf(payload.error)
  if (error !== undefined) return error
  if (!('result' in payload)) return ''
  const result = isRecord(payload.result) ? payload.result : {}
  const resultError = textOf(result.error)
  if (resultError !== undefined) return resultError
  const count = numberOf(result.count)
  return count === undefined ? '' : `${count} hasil`
}

// Writes one event into `draft`, a copy of the state; `addItem` appends to its timeline.
function applyEvent(draft, event, addItem) {
  if (event.sequence > 0) draft.lastEventSequence = event.sequence
  const { payload, sequence, type } = event
  const item = (fields) => addItem({ sequence, type, ...fields })

  switch (type) {
    case 'run_state':
      if (isRunState(payload.state)) draft.runState = payload.state
      break
    case 'thinking':
      item({ text: cutText(textOf(payload.text) ?? '', THINKING_CUT) })
      break
    case 'tool_call':
      item({ tool: textOf(payload.tool) ?? '', callId: textOf(payload.call_id) ?? '' })
      break
    case 'tool_result':
      item({ tool: textOf(payload.tool) ?? '', callId: textOf(payload.call_id) ?? '', summary: toolResultSummary(payload) })
      break
    case 'action_proposed':
      item({ tool: textOf(payload.tool) ?? '' })
      break
    case 'approval_required': {
      const count = numberOf(payload.action_count) ?? 0
      draft.proposedActionCount = count
      draft.proposedActions = proposedActionsOf(payload.actions)
      draft.runState = 'awaiting_approval'
      item({ actionSequence: count })
      break
    }
    case 'action_state':
      item({
        tool: textOf(payload.tool) ?? '',
        actionSequence: numberOf(payload.sequence) ?? 0,
        summary: textOf(payload.error) ?? textOf(payload.state) ?? '',
      })
      break
    case 'final':
      draft.narrative = textOf(payload.narrative) ?? ''
      item({ text: cutText(draft.narrative, FINAL_CUT) })
      break
    case 'error':
      draft.errorCode = textOf(payload.code) ?? 'error'
      draft.error = textOf(payload.message) ?? DEFAULT_ERROR_TEXT
      item({ summary: draft.error })
      break
    case 'done':
      if (isRunState(payload.state)) draft.runState = payload.state
      draft.terminal = true
      break
    default:
      break
  }
  if (isTerminalRunState(draft.runState)) draft.terminal = true
}

// Events whose sequence was applied already arrive again on a reopened stream; sequence 0 is
// never counted and always applies.
const isRepeat = (state, event) => event.sequence > 0 && event.sequence <= state.lastEventSequence

/**
 * The view after one event. The given state is never changed: an ignored event answers it as
 * it is, any other a new record (with a new timeline list when an item is added).
 */
export function reduceAgentEvent(state, event) {
  if (isRepeat(state, event)) return state
  const next = { ...state }
  applyEvent(next, event, (item) => {
    next.timeline = [...state.timeline, item]
  })
  return next
}

/** The same as folding `reduceAgentEvent` over the events, with one copy of the timeline. */
export function reduceAgentEvents(state, events) {
  const next = { ...state, timeline: [...state.timeline] }
  for (const event of events) {
    if (!isRepeat(next, event)) applyEvent(next, event, (item) => next.timeline.push(item))
  }
  return next
}
