// The AI assistant's endpoints: usage, chat conversations and the scripted chat stream, agent
// runs with their scripted event streams, timelines, approvals and sessions; per account.
import { aiAccount } from './ai-data.mjs'
import { error, noContent, reply, route } from './routes.mjs'

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))
const ai = (ctx) => aiAccount(ctx.data, ctx.user.id)
const limitOf = (ctx, fallback) => Math.max(0, Number.parseInt(ctx.query.limit ?? '', 10) || fallback)
const dataLine = (value) => `data: ${JSON.stringify(value)}\n`
const byUpdatedDesc = (a, b) => (a.updated_at < b.updated_at ? 1 : a.updated_at > b.updated_at ? -1 : 0)

/** A promise that settles when the client goes away, and a flag for it. */
function watchClient(res) {
  const watch = { gone: false }
  watch.left = new Promise((resolve) => {
    res.on('close', () => {
      watch.gone = true
      resolve()
    })
  })
  return watch
}

const defaultChat = (conversationId) => ({
  status: 200,
  steps: [{ line: { type: 'conversation', id: conversationId } }, { line: { type: 'chunk', text: 'OK' } }],
  end: 'end',
  gates: { opened: () => Promise.resolve() },
  asked: () => {},
})

function chat(ctx) {
  const account = ai(ctx)
  const { message, conversation_id: askedId } = ctx.body ?? {}
  if (typeof message !== 'string' || message.trim() === '') return error(400, 'message is required')
  if (askedId != null && !account.conversations.has(askedId)) return error(404, 'Conversation not found')
  const conversation = askedId != null ? account.conversations.get(askedId) : null
  const script = account.chatScripts.shift() ?? defaultChat(conversation?.id ?? `c-${account.conversations.size + 1}`)
  script.asked(ctx.body)
  if (script.status !== 200) return reply(script.status, script.body)
  account.status.used += 1

  return {
    status: 200,
    async stream(res) {
      const client = watchClient(res)
      let answer = ''
      let openedId = conversation?.id ?? null
      for (const step of script.steps) {
        if (client.gone) return
        if (step.pause !== undefined) await sleep(step.pause)
        else if (step.hold) await Promise.race([script.gates.opened(step.hold), client.left])
        else if (step.raw !== undefined) res.write(step.raw)
        else {
          if (step.line?.type === 'chunk' && typeof step.line.text === 'string') answer += step.line.text
          if (step.line?.type === 'conversation') openedId = step.line.id
          res.write(dataLine(step.line))
        }
      }
      if (script.end === 'hold') await Promise.race([script.gates.opened(true), client.left])
      if (client.gone) return
      if (script.end === 'drop') {
        res.socket?.destroy()
        return
      }
      if (openedId) {
        const stored = account.conversations.get(openedId) ?? account.addConversation({ id: openedId, title: message.slice(0, 40) })
        stored.updated_at = new Date().toISOString()
        stored.messages.push({ role: 'user', content: message }, { role: 'assistant', content: answer })
      }
      res.end()
    },
  }
}

function conversationMessages(ctx) {
  const conversation = ai(ctx).conversations.get(ctx.params.id)
  if (!conversation) return error(404, 'Conversation not found')
  const items = conversation.messages.slice(-limitOf(ctx, 100)).map((message, index) => ({
    id: message.id ?? `${conversation.id}-m${index}`,
    conversation_id: conversation.id,
    created_at: message.created_at ?? conversation.updated_at,
    input_tokens: 0,
    output_tokens: 0,
    ...message,
  }))
  return reply(200, { items })
}

function createRun(ctx) {
  const account = ai(ctx)
  const { instruction, conversation_id: conversationId, idempotency_key: key } = ctx.body ?? {}
  if (typeof instruction !== 'string' || instruction.trim() === '') return error(400, 'instruction is required')
  if (instruction.trim().length > 8000) return error(400, 'instruction is too long')
  const known = key && account.runs.get(account.idempotencyKeys.get(key))
  const run = known || account.createRun({ instruction, conversationId })
  if (!run) return error(404, 'Session not found')
  if (key) account.idempotencyKeys.set(key, run.id)
  return reply(201, { id: run.id, conversation_id: run.conversation_id, state: run.state })
}

function ownRun(ctx) {
  return ai(ctx).runs.get(ctx.params.id) ?? null
}

function runEvents(ctx) {
  const run = ownRun(ctx)
  if (!run) return error(404, 'Run not found')
  const after = Number(ctx.query.after ?? 0) || 0
  return {
    status: 200,
    async stream(res) {
      const client = watchClient(res)
      let written = 0
      const write = (text) => {
        if (client.gone) return
        res.write(run.streamEnd === 'unterminated' ? (written === 0 ? '' : '\n') + text : `${text}\n`)
        written += 1
      }
      const writeEvent = (event) => write(`data: ${JSON.stringify(event)}`)
      for (const event of run.events) if (event.sequence > after) writeEvent(event)
      if (!run.idle) {
        await new Promise((resolve) => {
          const listener = (message) => {
            if (message.event) writeEvent(message.event)
            else if (message.raw !== undefined) write(message.raw)
            else if (message.idle) resolve()
          }
          run.listeners.add(listener)
          client.left.then(resolve)
          void client.left.then(() => run.listeners.delete(listener))
          if (run.idle) resolve()
        })
      }
      if (run.streamEnd === 'hold') await Promise.race([run.gate.opened, client.left])
      if (!client.gone) res.end()
    },
  }
}

function decide(choice) {
  return (ctx) => {
    const run = ownRun(ctx)
    if (!run) return error(404, 'Run not found')
    if (run.state !== 'awaiting_approval') return error(409, 'Run is not awaiting approval')
    run.emit(choice === 'approve' ? run.afterApprove : run.afterReject)
    return noContent()
  }
}

function listRuns(ctx) {
  const runs = [...ai(ctx).runs.values()].reverse().slice(0, limitOf(ctx, 5))
  return reply(200, { items: runs.map((run) => run.summary()) })
}

function getRun(ctx) {
  const run = ownRun(ctx)
  return run ? reply(200, { run: run.summary(), actions: run.actions }) : error(404, 'Run not found')
}

function timeline(ctx) {
  const run = ownRun(ctx)
  return run ? reply(200, { items: run.timeline() }) : error(404, 'Run not found')
}

function listSessions(ctx) {
  const sessions = [...ai(ctx).sessions.values()].sort(byUpdatedDesc).slice(0, limitOf(ctx, 30))
  return reply(200, { items: sessions.map(({ id, title, updated_at: updatedAt }) => ({ id, title, updated_at: updatedAt })) })
}

function getSession(ctx) {
  const account = ai(ctx)
  const session = account.sessions.get(ctx.params.id)
  if (!session) return error(404, 'Session not found')
  const runs = session.runIds
    .map((id) => account.runs.get(id))
    .filter(Boolean)
    .map((run) => ({ run_id: run.id, instruction: run.instruction, narrative: run.narrative, state: run.state }))
  return reply(200, { id: session.id, title: session.title, updated_at: session.updated_at, runs })
}

function deleteSession(ctx) {
  const account = ai(ctx)
  const session = account.sessions.get(ctx.params.id)
  if (!session) return error(404, 'Session not found')
  for (const id of session.runIds) account.runs.delete(id)
  account.sessions.delete(session.id)
  return noContent()
}

export const aiRoutes = [
  route('GET', '/api/ai/status', (ctx) => reply(200, ai(ctx).status)),
  route('GET', '/api/ai/conversations', (ctx) => {
    const items = [...ai(ctx).conversations.values()].sort(byUpdatedDesc).slice(0, limitOf(ctx, 50))
    return reply(200, { items: items.map(({ id, title, updated_at: updatedAt }) => ({ id, title, updated_at: updatedAt })) })
  }),
  route('GET', '/api/ai/conversations/:id/messages', conversationMessages),
  route('DELETE', '/api/ai/conversations/:id', (ctx) => (ai(ctx).conversations.delete(ctx.params.id) ? noContent() : error(404, 'Conversation not found'))),
  route('POST', '/api/ai/chat', chat),

  route('GET', '/api/ai/agent/status', (ctx) => reply(200, ai(ctx).agentStatus)),
  route('GET', '/api/ai/agent/runs', listRuns),
  route('POST', '/api/ai/agent/runs', createRun),
  route('GET', '/api/ai/agent/runs/:id', getRun),
  route('GET', '/api/ai/agent/runs/:id/timeline', timeline),
  route('GET', '/api/ai/agent/runs/:id/events', runEvents),
  route('POST', '/api/ai/agent/runs/:id/approve', decide('approve')),
  route('POST', '/api/ai/agent/runs/:id/reject', decide('reject')),
  route('GET', '/api/ai/agent/sessions', listSessions),
  route('GET', '/api/ai/agent/sessions/:id', getSession),
  route('DELETE', '/api/ai/agent/sessions/:id', deleteSession),
]
