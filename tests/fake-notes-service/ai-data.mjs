// The fake service's AI assistant, per account: chat answers and agent runs that a test scripts,
// stored conversations, run timelines and agent sessions, in memory.
import { randomUUID } from 'node:crypto'

const now = () => new Date().toISOString()
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
const RUN_STATES = ['queued', 'planning', 'awaiting_approval', 'executing', 'completed', 'partially_completed', 'failed', 'rejected']

/** A gate that scripted "hold" steps wait at until the test releases it. */
function gate() {
  let open
  const opened = new Promise((resolve) => {
    open = resolve
  })
  return { opened, open: () => open() }
}

/** Gates by name: {hold: name} waits for release(name); {hold: true} and release() use one gate. */
function namedGates() {
  const gates = new Map()
  const named = (name) => {
    const key = name === true ? '' : name
    if (!gates.has(key)) gates.set(key, gate())
    return gates.get(key)
  }
  return { opened: (name) => named(name).opened, release: (name = true) => named(name).open() }
}

/**
 * One agent run. Its scripted events are emitted into its stored timeline as time goes on
 * (pauses and holds included), whether or not a stream is open; a stream replays what was stored
 * after its `after` and then follows the emission until the run has nothing more to say.
 */
export class FakeRun {
  events = []
  pending = []
  listeners = new Set()
  emitting = false
  lastSequence = 0
  narrative = ''

  constructor({ id = randomUUID(), state = 'queued', conversationId = null, instruction = '', actions = [], events = [], afterApprove, afterReject, streamEnd = 'end' }) {
    this.id = id
    this.state = state
    this.conversation_id = conversationId
    this.instruction = instruction
    this.actions = actions
    this.afterApprove = afterApprove ?? [{ type: 'run_state', payload: { state: 'executing' } }, { type: 'done', payload: { state: 'completed' } }]
    this.afterReject = afterReject ?? [{ type: 'done', payload: { state: 'rejected' } }]
    this.streamEnd = streamEnd
    this.gate = gate()
    for (const event of events) this.store(event)
  }

  /** Releases every "hold" step of the script, now and later. */
  release() {
    this.gate.open()
  }

  get idle() {
    return !this.emitting && this.pending.length === 0
  }

  store(step) {
    const event = {
      type: step.type,
      run_id: 'run_id' in step ? step.run_id : this.id,
      sequence: step.sequence ?? (this.lastSequence += 1),
      payload: step.payload ?? {},
    }
    this.lastSequence = Math.max(this.lastSequence, event.sequence)
    if ((event.type === 'run_state' || event.type === 'done') && RUN_STATES.includes(event.payload.state)) this.state = event.payload.state
    if (event.type === 'approval_required') this.state = 'awaiting_approval'
    if (event.type === 'final' && typeof event.payload.narrative === 'string') this.narrative = event.payload.narrative
    this.events.push(event)
    return event
  }

  emit(steps) {
    this.pending.push(...steps)
    void this.pump()
  }

  async pump() {
    if (this.emitting) return
    this.emitting = true
    while (this.pending.length > 0) {
      const step = this.pending.shift()
      if (step.pause !== undefined) await sleep(step.pause)
      else if (step.hold) await this.gate.opened
      else if (step.raw !== undefined) this.notify({ raw: step.raw })
      else this.notify({ event: this.store(step) })
    }
    this.emitting = false
    this.notify({ idle: true })
  }

  notify(message) {
    for (const listener of [...this.listeners]) listener(message)
  }

  timeline() {
    return this.events.map(({ type, sequence, payload }) => ({ type, sequence, payload }))
  }

  summary() {
    return { id: this.id, state: this.state, conversation_id: this.conversation_id, instruction: this.instruction }
  }
}

export class AiAccount {
  status = { used: 0, limit: 20 }
  agentStatus = { used: 0, limit: 10 }
  conversations = new Map()
  chatScripts = []
  runScripts = []
  runs = new Map()
  sessions = new Map()
  idempotencyKeys = new Map()

  addConversation({ id = randomUUID(), title = '', updated_at: updatedAt = now(), messages = [] } = {}) {
    const conversation = { id, title, updated_at: updatedAt, messages }
    this.conversations.set(id, conversation)
    return conversation
  }

  /**
   * The answer to the next question: `steps` of {line: value} (one "data: " line), {raw: text or
   * bytes} (written as they are), {pause: ms} and {hold: true}; then `end` "end", "hold" (open
   * until released or the client leaves) or "drop" (the connection is cut). A `status` other
   * than 200 answers `body` instead. The handle releases the holds ({hold: name} waits for
   * release(name)) and tells when it was asked.
   */
  queueChat({ status = 200, body, steps = [], end = 'end' } = {}) {
    const script = { status, body, steps, end, gates: namedGates(), asked: null }
    script.askedPromise = new Promise((resolve) => {
      script.asked = resolve
    })
    this.chatScripts.push(script)
    return { release: (name) => script.gates.release(name), asked: script.askedPromise }
  }

  /**
   * The next run created: its `state` in the create reply, the `steps` it emits at once (events,
   * {pause}, {hold}, {raw}), `afterApprove` and `afterReject`, its `actions` as GET lists them,
   * and how its streams end: "end", "hold" or "unterminated" (the last line without a line feed).
   */
  queueRun(script = {}) {
    this.runScripts.push(script)
  }

  /** A run stored as it stands, with its events as its timeline. */
  addRun(fields) {
    const run = new FakeRun(fields)
    this.runs.set(run.id, run)
    if (run.conversation_id) this.sessionOf(run.conversation_id).runIds.push(run.id)
    return run
  }

  sessionOf(id, title = '') {
    if (!this.sessions.has(id)) this.sessions.set(id, { id, title, updated_at: now(), runIds: [] })
    return this.sessions.get(id)
  }

  addSession({ id = randomUUID(), title = '', updated_at: updatedAt = now() } = {}) {
    const session = this.sessionOf(id, title)
    session.title = title
    session.updated_at = updatedAt
    return session
  }

  createRun({ instruction, conversationId }) {
    const script = this.runScripts.shift() ?? {}
    const session = conversationId ? this.sessions.get(conversationId) : this.sessionOf(randomUUID(), instruction.slice(0, 60))
    if (!session) return null
    session.updated_at = now()
    const run = new FakeRun({ ...script, state: script.state ?? 'queued', conversationId: session.id, instruction })
    this.runs.set(run.id, run)
    session.runIds.push(run.id)
    this.agentStatus.used += 1
    // The run starts after the create reply has gone out with its first state.
    const steps = script.steps ?? [{ type: 'run_state', payload: { state: 'planning' } }, { type: 'final', payload: { narrative: 'Done.' } }, { type: 'done', payload: { state: 'completed' } }]
    setImmediate(() => run.emit(steps))
    return run
  }
}

const accounts = new WeakMap()

/** The AI side of one account of a fake service's data. */
export function aiAccount(data, userId) {
  if (!accounts.has(data)) accounts.set(data, new Map())
  const byUser = accounts.get(data)
  if (!byUser.has(userId)) byUser.set(userId, new AiAccount())
  return byUser.get(userId)
}
