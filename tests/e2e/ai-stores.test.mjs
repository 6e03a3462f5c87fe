// The chat and agent stores on the client-core page against the fake service: the requests they
// send, how they read the streams, and that a stream feeds only the view it started in.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { aiAccount } from '../fake-notes-service/ai-data.mjs'
import { addAccount } from '../support/accounts.mjs'
import { harnessPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed({ app: false, harness: true })

const UUID_V4 = /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/

async function signedIn(account = addAccount(bed.service)) {
  const { context, page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url)
  await signIn(page, account)
  await page.evaluate(() => {
    window.chat = core.ai.useAiChat()
    window.agent = core.ai.useAgent()
  })
  return { context, page, account, ai: aiAccount(bed.service.data, account.user.id) }
}

async function signIn(page, account) {
  const outcome = await page.evaluate(({ email, password }) => core.settle(core.useAuthStore().login({ email, password })), account)
  assert.equal(outcome.ok, true, outcome.message)
}

const chatState = (page) =>
  page.evaluate(() => ({ ...JSON.parse(JSON.stringify(chat.state)), streaming: chat.streamingContent.value }))
const agentView = (page) =>
  page.evaluate(() => JSON.parse(JSON.stringify({ ...agent, state: agent.state })))
const ask = (page, text) => page.evaluate((question) => chat.sendMessage(question), text)
const since = () => bed.service.log.length

describe('chat', () => {
  const refusals = [
    { name: '429 with an "error" text', status: 429, body: { error: 'Daily AI limit reached' }, error: 'Daily AI limit reached' },
    { name: '429 without one', status: 429, body: {}, error: 'AI quota exceeded' },
    { name: '500', status: 500, body: { error: 'boom' }, error: 'AI request failed (500)' },
    { name: '401, with no token refresh', status: 401, body: { error: 'Unauthorized' }, error: 'AI request failed (401)' },
  ]
  for (const { name, status, body, error } of refusals) {
    test(`an ask answered ${name} shows "${error}" and keeps the question`, async () => {
      const { context, page, ai } = await signedIn()
      try {
        ai.queueChat({ status, body })
        const mark = since()
        await ask(page, 'hello')
        const state = await chatState(page)
        assert.equal(state.error, error)
        assert.equal(state.isStreaming, false)
        assert.deepEqual(state.messages.map((m) => [m.role, m.content]), [['user', 'hello']])
        assert.equal(bed.service.requestsSince(mark, { path: '/api/auth/refresh' }).length, 0)
        assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/chat' }).length, 1)
      } finally {
        await context.close()
      }
    })
  }

  test('the ask request, the conversation it opens and the next question that continues it', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueChat({
        steps: [
          { line: { type: 'conversation', id: 'c1' } },
          { line: { type: 'chunk', text: 'Hi ' } },
          { line: { type: 'citations', notes: [{ note_id: 'n-1', title: 'Plans' }] } },
          { line: { type: 'chunk', text: 'there' } },
        ],
      })
      const mark = since()
      await ask(page, 'hello')
      const [first] = bed.service.requestsSince(mark, { path: '/api/ai/chat' })
      assert.deepEqual(first.json, { message: 'hello', conversation_id: null })
      assert.match(first.headers.authorization, /^Bearer /)
      assert.equal(first.headers['content-type'], 'application/json')
      let state = await chatState(page)
      assert.equal(state.currentConversationId, 'c1')
      const [question, answer] = state.messages
      assert.match(question.id, UUID_V4)
      assert.deepEqual({ ...question, id: '', created_at: '' }, { id: '', conversation_id: '', role: 'user', content: 'hello', created_at: '', input_tokens: 0, output_tokens: 0 })
      assert.match(answer.created_at, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/)
      assert.deepEqual([answer.role, answer.content, answer.conversation_id, answer.citations], ['assistant', 'Hi there', 'c1', [{ note_id: 'n-1', title: 'Plans' }]])
      assert.equal(state.streaming, '')
      // The reply reloads the usage and the conversations.
      await page.waitForFunction(() => chat.state.conversations.length === 1 && chat.state.status?.used === 1)

      await ask(page, 'more')
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/chat' })[1].json.conversation_id, 'c1')
      state = await chatState(page)
      assert.equal(state.messages[2].conversation_id, 'c1')
      assert.equal('citations' in state.messages[3], false)
    } finally {
      await context.close()
    }
  })

  test('lines: split bytes, "\\r\\n", skipped lines, an "error" line before chunks and an unterminated last line', async () => {
    const { context, page, ai } = await signedIn()
    try {
      const line = Buffer.from('data: {"type":"chunk","text":"café "}\r\n')
      const cut = line.indexOf(0xc3) + 1
      ai.queueChat({
        steps: [
          { line: { type: 'error', message: 'Partial answer' } },
          { raw: line.subarray(0, cut) },
          { pause: 50 },
          { raw: line.subarray(cut) },
          { raw: 'data:{"type":"chunk","text":"no blank"}\n' },
          { raw: 'data: not json\n: comment\nevent: chunk\n\n' },
          { raw: 'data: {"type":"chunk"}\ndata: {"type":"unknown","text":"x"}\n' },
          { raw: 'data: {"type":"chunk","text":"au lait"}\n' },
          { raw: 'data: {"type":"chunk","text":" dropped"}' },
        ],
      })
      await ask(page, 'coffee?')
      const state = await chatState(page)
      assert.equal(state.error, 'Partial answer')
      assert.equal(state.messages[1].content, 'café au lait')
    } finally {
      await context.close()
    }
  })

  test('a stream that ends after an "error" line appends an empty reply', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueChat({ steps: [{ line: { type: 'error', message: 'Model unavailable' } }] })
      await ask(page, 'x')
      const state = await chatState(page)
      assert.equal(state.error, 'Model unavailable')
      assert.deepEqual(state.messages.map((m) => [m.role, m.content]), [['user', 'x'], ['assistant', '']])
    } finally {
      await context.close()
    }
  })

  test('a connection dropped mid-stream appends no reply and keeps the question', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueChat({ steps: [{ line: { type: 'chunk', text: 'half' } }, { pause: 50 }], end: 'drop' })
      await ask(page, 'hello')
      const state = await chatState(page)
      assert.ok(state.error, 'an error shows')
      assert.equal(state.isStreaming, false)
      assert.deepEqual(state.messages.map((m) => m.role), ['user'])
    } finally {
      await context.close()
    }
  })

  test('blanks and a second question while one is under way send nothing', async () => {
    const { context, page, ai } = await signedIn()
    try {
      const held = ai.queueChat({ steps: [{ hold: true }] })
      const mark = since()
      await ask(page, '  \n ')
      await page.evaluate(() => {
        window.first = chat.sendMessage('first')
      })
      await held.asked
      await ask(page, 'second')
      held.release()
      await page.evaluate(() => window.first)
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/chat' }).length, 1)
      assert.deepEqual((await chatState(page)).messages.map((m) => m.content), ['first', ''])
    } finally {
      await context.close()
    }
  })

  test('conversations: listed, loaded at most 100, a failed load, and deleting the open one', async () => {
    const { context, page, ai } = await signedIn()
    try {
      const messages = Array.from({ length: 120 }, (_, i) => ({ role: i % 2 ? 'assistant' : 'user', content: `m${i}` }))
      ai.addConversation({ id: 'c-long', title: 'Long', messages })
      ai.addConversation({ id: 'c-other', title: 'Other' })
      await page.evaluate(() => chat.loadConversations())
      assert.deepEqual((await chatState(page)).conversations.map((c) => c.id).sort(), ['c-long', 'c-other'])
      assert.equal(bed.service.requests({ path: '/api/ai/conversations' }).at(-1).query.limit, '50')

      await page.evaluate(() => chat.loadMessages('c-long'))
      let state = await chatState(page)
      assert.equal(state.messages.length, 100)
      assert.equal(state.currentConversationId, 'c-long')
      assert.equal(bed.service.requests({ path: '/api/ai/conversations/c-long/messages' }).at(-1).query.limit, '100')

      await page.evaluate(() => chat.loadMessages('c-gone'))
      state = await chatState(page)
      assert.deepEqual([state.messages, state.error], [[], 'HTTP 404'])

      await page.evaluate(() => chat.loadMessages('c-long'))
      await page.evaluate(() => chat.deleteConversation('c-long'))
      state = await chatState(page)
      assert.deepEqual([state.currentConversationId, state.messages, state.conversations.map((c) => c.id)], [null, [], ['c-other']])
      const mark = since()
      await ask(page, 'new one')
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/chat' })[0].json.conversation_id, null)
    } finally {
      await context.close()
    }
  })
})

describe('a slow reply feeds only the view it was asked in', () => {
  const triggers = [
    {
      name: 'sign-out, then another account',
      async act(page) {
        await page.evaluate(() => core.useAuthStore().logout())
        await signIn(page, addAccount(bed.service))
      },
      conversationId: null,
    },
    { name: '"New chat"', act: (page) => page.evaluate(() => chat.startNewChat()), conversationId: null },
    {
      name: 'another conversation opened',
      async act(page, ai) {
        ai.addConversation({ id: 'c-next', title: 'Next', messages: [{ role: 'user', content: 'earlier' }] })
        await page.evaluate(() => chat.loadMessages('c-next'))
      },
      conversationId: 'c-next',
      messages: ['earlier'],
    },
  ]
  for (const { name, act, conversationId, messages = [] } of triggers) {
    test(name, async () => {
      const { context, page, ai } = await signedIn()
      try {
        ai.addConversation({ id: 'c-old', title: 'Old' })
        const held = ai.queueChat({
          steps: [{ line: { type: 'chunk', text: 'early ' } }, { hold: true }, { line: { type: 'conversation', id: 'c-old' } }, { line: { type: 'chunk', text: 'late' } }],
        })
        await page.evaluate(() => {
          window.slow = chat.sendMessage('slow question')
        })
        await page.waitForFunction(() => chat.streamingContent.value === 'early ')
        await act(page, ai)
        assert.equal((await chatState(page)).isStreaming, false)
        held.release()
        await page.evaluate(() => window.slow)
        await new Promise((resolve) => setTimeout(resolve, 100))
        const state = await chatState(page)
        assert.deepEqual(state.messages.map((m) => m.content), messages)
        assert.equal(state.streaming, '')
        assert.equal(state.currentConversationId, conversationId)

        const mark = since()
        await page.evaluate(() => chat.sendMessage('next question'))
        assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/chat' })[0].json.conversation_id, conversationId)
      } finally {
        await context.close()
      }
    })
  }
})

describe('agent', () => {
  test('create body, the stream after 0 with "Accept", an unterminated last event, and the next run in the session', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueRun({
        state: 'planning',
        streamEnd: 'unterminated',
        steps: [
          { type: 'thinking', payload: { text: 'Looking' } },
          { type: 'thinking', run_id: 'another-run', payload: { text: 'not mine' } },
          { type: 'final', payload: { narrative: 'All **done**' } },
          { type: 'done', payload: { state: 'completed' } },
        ],
      })
      const mark = since()
      const runId = await page.evaluate(() => agent.createRun('  Tidy my notes  '))
      const [create] = bed.service.requestsSince(mark, { method: 'POST', path: '/api/ai/agent/runs' })
      assert.deepEqual(Object.keys(create.json), ['instruction', 'idempotency_key'])
      assert.equal(create.json.instruction, '  Tidy my notes  ')
      assert.match(create.json.idempotency_key, UUID_V4)
      let view = await agentView(page)
      assert.deepEqual([view.currentRunId, view.state.runState, view.currentInstruction], [runId, 'planning', '  Tidy my notes  '])
      await page.waitForFunction(() => agent.agentStatus?.used === 1)

      await page.evaluate((id) => agent.streamRun(id), runId)
      const [events] = bed.service.requestsSince(mark, { path: `/api/ai/agent/runs/${runId}/events` })
      assert.equal(events.query.after, '0')
      assert.equal(events.headers.accept, 'text/event-stream')
      assert.match(events.headers.authorization, /^Bearer /)
      view = await agentView(page)
      assert.deepEqual(view.state.timeline.map((item) => item.type), ['thinking', 'final'])
      assert.deepEqual([view.state.runState, view.state.terminal, view.state.narrative, view.state.lastEventSequence], ['completed', true, 'All **done**', 4])

      const second = await page.evaluate(() => agent.createRun('And tag them'))
      const body = bed.service.requestsSince(mark, { method: 'POST', path: '/api/ai/agent/runs' })[1].json
      assert.equal(body.conversation_id, view.sessionId)
      assert.notEqual(body.idempotency_key, create.json.idempotency_key)
      view = await agentView(page)
      assert.equal(view.currentRunId, second)
      assert.deepEqual(view.sessionTurns.map((turn) => [turn.instruction, turn.narrative, turn.runState, turn.runId, turn.timeline.length, turn.timelineLoaded]), [
        ['  Tidy my notes  ', 'All **done**', 'completed', runId, 2, true],
      ])
    } finally {
      await context.close()
    }
  })

  test('an instruction of 8001 characters after trimming sends nothing; 8000 and blanks are sent', async () => {
    const { context, page } = await signedIn()
    try {
      const mark = since()
      assert.equal(await page.evaluate(() => agent.createRun(` ${'x'.repeat(8001)} `)), null)
      assert.equal((await agentView(page)).agentError, 'Instruksi terlalu panjang (maks 8000 karakter).')
      assert.equal(bed.service.requestsSince(mark, { method: 'POST', path: '/api/ai/agent/runs' }).length, 0)
      assert.ok(await page.evaluate(() => agent.createRun(` ${'x'.repeat(8000)}\n`)))
      assert.equal((await agentView(page)).agentError, null)
    } finally {
      await context.close()
    }
  })

  test('approve posts {} and the next stream asks after the last sequence; a repeated event shows once', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueRun({
        steps: [
          { type: 'run_state', payload: { state: 'planning' } },
          { type: 'action_proposed', payload: { tool: 'create_note' } },
          { type: 'approval_required', payload: { action_count: 1, actions: [{ sequence: 1, tool: 'create_note', preview: { title: 'Meeting' } }] } },
        ],
        afterApprove: [
          { hold: true },
          { type: 'approval_required', sequence: 3, payload: { action_count: 1 } },
          { type: 'run_state', sequence: 4, payload: { state: 'executing' } },
          { type: 'action_state', sequence: 5, payload: { sequence: 1, tool: 'create_note', state: 'succeeded' } },
          { type: 'done', sequence: 6, payload: { state: 'completed' } },
        ],
      })
      const runId = await page.evaluate(() => agent.createRun('Make a meeting note'))
      await page.evaluate((id) => agent.streamRun(id), runId)
      let view = await agentView(page)
      assert.deepEqual([view.state.runState, view.state.proposedActionCount, view.state.lastEventSequence], ['awaiting_approval', 1, 3])

      const mark = since()
      await page.evaluate((id) => agent.approveRun(id).then(() => { window.following = agent.streamRun(id) }), runId)
      const [approve] = bed.service.requestsSince(mark, { method: 'POST', path: `/api/ai/agent/runs/${runId}/approve` })
      assert.equal(approve.body, '{}')
      const stream = await bed.service.waitForRequest({ path: `/api/ai/agent/runs/${runId}/events` }, { since: mark })
      assert.equal(stream.query.after, '3')
      ai.runs.get(runId).release()
      await page.evaluate(() => window.following)
      view = await agentView(page)
      assert.deepEqual(view.state.timeline.map((item) => item.type), ['action_proposed', 'approval_required', 'action_state'])
      assert.deepEqual([view.state.runState, view.state.terminal], ['completed', true])
    } finally {
      await context.close()
    }
  })

  test('reject posts {} and opens no stream', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueRun({ steps: [{ type: 'approval_required', payload: { action_count: 1, actions: [] } }] })
      const runId = await page.evaluate(() => agent.createRun('Delete everything'))
      await page.evaluate((id) => agent.streamRun(id), runId)
      const mark = since()
      await page.evaluate((id) => agent.rejectRun(id), runId)
      assert.equal(bed.service.requestsSince(mark, { method: 'POST', path: `/api/ai/agent/runs/${runId}/reject` })[0].body, '{}')
      assert.equal(bed.service.requestsSince(mark, { path: `/api/ai/agent/runs/${runId}/events` }).length, 0)
      await page.evaluate((id) => agent.rejectRun(id), runId)
      assert.equal((await agentView(page)).agentError, 'HTTP 409')
    } finally {
      await context.close()
    }
  })

  test('recovery over [completed, executing, awaiting_approval] streams the executing run from 0', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.addRun({ id: 'r-waiting', state: 'awaiting_approval', conversationId: 's1', instruction: 'older' })
      ai.addRun({
        id: 'r-exec',
        state: 'executing',
        conversationId: 's1',
        instruction: 'Move notes',
        actions: [
          { state: 'pending', sequence: 1, tool_name: 'move_note', risk: 'mutation', preview_json: { to: 'Meeting' } },
          { state: 'succeeded', sequence: 2, tool_name: 'add_tag', risk: 'mutation', preview_json: {} },
        ],
        events: [{ type: 'run_state', payload: { state: 'executing' } }, { type: 'thinking', payload: { text: 'Moving' } }],
      })
      ai.addRun({ id: 'r-done', state: 'completed', conversationId: 's1', instruction: 'newest' })
      const mark = since()
      assert.equal(await page.evaluate(() => agent.recoverActiveRun()), 'r-exec')
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/agent/runs' })[0].query.limit, '5')
      let view = await agentView(page)
      assert.deepEqual([view.currentRunId, view.sessionId, view.currentInstruction, view.state.runState, view.state.proposedActionCount], ['r-exec', 's1', 'Move notes', 'executing', 1])
      assert.deepEqual(view.state.proposedActions, [{ sequence: 1, tool: 'move_note', risk: 'mutation', preview: { to: 'Meeting' }, expectedVersion: null }])
      await page.evaluate(() => agent.streamRun('r-exec'))
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/agent/runs/r-exec/events' })[0].query.after, '0')
      view = await agentView(page)
      assert.deepEqual(view.state.timeline.map((item) => item.text), ['Moving'])

      ai.runs.get('r-exec').state = 'completed'
      ai.runs.get('r-waiting').state = 'failed'
      assert.equal(await page.evaluate(() => agent.recoverActiveRun()), null)
    } finally {
      await context.close()
    }
  })

  test('sessions: listed, opened with their turns, a timeline loaded once, and deleting the open one', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.addSession({ id: 's-a', title: 'Cleanup' })
      ai.addRun({
        id: 'r-a1',
        state: 'completed',
        conversationId: 's-a',
        instruction: 'Tag invoices',
        events: [{ type: 'tool_call', payload: { tool: 'search' } }, { type: 'final', payload: { narrative: 'Tagged 3' } }],
      })
      ai.addSession({ id: 's-b', title: 'Other' })
      await page.evaluate(() => agent.loadSessions())
      assert.deepEqual((await agentView(page)).sessions.map((s) => s.id).sort(), ['s-a', 's-b'])
      assert.equal(bed.service.requests({ path: '/api/ai/agent/sessions' }).at(-1).query.limit, '30')

      await page.evaluate(() => agent.openSession('s-a'))
      let view = await agentView(page)
      assert.deepEqual(view.sessionTurns, [{ instruction: 'Tag invoices', narrative: 'Tagged 3', runState: 'completed', timeline: [], runId: 'r-a1', timelineLoaded: false }])
      assert.deepEqual([view.sessionId, view.currentRunId], ['s-a', null])
      await page.evaluate(() => Promise.all([agent.loadTurnTimeline(0), agent.loadTurnTimeline(0)]))
      await page.evaluate(() => agent.loadTurnTimeline(0))
      assert.equal(bed.service.requests({ path: '/api/ai/agent/runs/r-a1/timeline' }).length, 1)
      view = await agentView(page)
      assert.deepEqual(view.sessionTurns[0].timeline.map((item) => item.type), ['tool_call', 'final'])

      await page.evaluate(() => agent.deleteSession('s-b'))
      view = await agentView(page)
      assert.deepEqual([view.sessions.map((s) => s.id), view.sessionTurns.length], [['s-a'], 1])
      await page.evaluate(() => agent.deleteSession('s-a'))
      view = await agentView(page)
      assert.deepEqual([view.sessions, view.sessionTurns, view.sessionId, view.currentRunId], [[], [], null, null])
      await page.evaluate(() => agent.openSession('s-a'))
      assert.equal((await agentView(page)).agentError, 'HTTP 404')
    } finally {
      await context.close()
    }
  })

  test('R1 executing, another session opened, R2 created: no R1 event in R2\'s view, and R2 is the run approved', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueRun({
        steps: [
          { type: 'run_state', payload: { state: 'executing' } },
          { hold: true },
          { type: 'thinking', payload: { text: 'R1 late' } },
          { type: 'approval_required', payload: { action_count: 1, actions: [{ sequence: 1, tool: 'delete_note', preview: { id: 'r1-note' } }] } },
        ],
      })
      const r1 = await page.evaluate(() => agent.createRun('R1'))
      await page.evaluate((id) => {
        window.r1Stream = agent.streamRun(id)
      }, r1)
      await page.waitForFunction(() => agent.state.runState === 'executing')
      ai.addSession({ id: 's-other', title: 'Other' })
      await page.evaluate(() => agent.openSession('s-other'))
      ai.queueRun({ steps: [{ type: 'approval_required', payload: { action_count: 1, actions: [{ sequence: 1, tool: 'add_tag', preview: { tag: 'r2' } }] } }] })
      const r2 = await page.evaluate(() => agent.createRun('R2'))
      await page.evaluate((id) => agent.streamRun(id), r2)
      ai.runs.get(r1).release()
      await page.evaluate(() => window.r1Stream)
      await new Promise((resolve) => setTimeout(resolve, 100))
      // A stream of a run that is not on view opens nothing.
      const mark = since()
      await page.evaluate((id) => agent.streamRun(id), r1)
      assert.equal(bed.service.requestsSince(mark, { path: `/api/ai/agent/runs/${r1}/events` }).length, 0)

      const view = await agentView(page)
      assert.equal(view.currentRunId, r2)
      assert.deepEqual(view.state.timeline.map((item) => item.type), ['approval_required'])
      assert.deepEqual(view.state.proposedActions.map((action) => action.preview), [{ tag: 'r2' }])
      await page.evaluate(() => agent.approveRun(agent.currentRunId))
      assert.equal(bed.service.requestsSince(mark, { method: 'POST', path: /\/approve$/ })[0].path, `/api/ai/agent/runs/${r2}/approve`)
    } finally {
      await context.close()
    }
  })

  test('sign-out resets both stores and aborts the run\'s stream', async () => {
    const { context, page, ai } = await signedIn()
    try {
      ai.queueRun({ steps: [{ type: 'run_state', payload: { state: 'executing' } }, { hold: true }, { type: 'thinking', payload: { text: 'late' } }] })
      const runId = await page.evaluate(() => agent.createRun('Work'))
      await page.evaluate((id) => {
        window.stream = agent.streamRun(id)
      }, runId)
      await page.waitForFunction(() => agent.state.runState === 'executing')
      await page.evaluate(() => core.useAuthStore().logout())
      ai.runs.get(runId).release()
      await page.evaluate(() => window.stream)
      const view = await agentView(page)
      assert.deepEqual([view.currentRunId, view.sessionId, view.state.timeline, view.agentStatus, view.isConnecting], [null, null, [], null, false])
    } finally {
      await context.close()
    }
  })
})
