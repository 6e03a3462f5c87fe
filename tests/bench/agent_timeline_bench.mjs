#!/usr/bin/env node
// loadTurnTimeline of a stored run with 5,000 events, on the client-core page in Debian's
// Chromium: the client's own work (the reply's JSON text parsed, the events folded through the
// reducer, the turn written), with the reply held in memory, and the same call end to end
// against the fake service, whose request on a busy machine is most of the time.
//
//   node tests/bench/agent_timeline_bench.mjs
import { aiAccount } from '../fake-notes-service/ai-data.mjs'
import { addAccount } from '../support/accounts.mjs'
import { harnessPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'

const EVENTS = 5000
const RUNS = 9

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

function storedEvents() {
  const events = []
  for (let i = 0; i < EVENTS; i += 1) {
    const kind = i % 4
    if (kind === 0) events.push({ type: 'thinking', payload: { text: `Looking at note ${i} and what it says about the project plan` } })
    else if (kind === 1) events.push({ type: 'tool_call', payload: { tool: 'search_notes', call_id: `c${i}` } })
    else if (kind === 2) events.push({ type: 'tool_result', payload: { tool: 'search_notes', call_id: `c${i}`, result: { count: i % 7 } } })
    else events.push({ type: 'action_state', payload: { sequence: i, tool: 'add_tag', state: 'succeeded' } })
  }
  return events
}

const bed = await startTestBed({ app: false, harness: true })
const timings = []
const clientTimings = []
try {
  const account = addAccount(bed.service)
  const ai = aiAccount(bed.service.data, account.user.id)
  ai.addSession({ id: 'bench-session', title: 'Bench' })
  ai.addRun({ id: 'bench-run', state: 'completed', conversationId: 'bench-session', instruction: 'Many steps', events: storedEvents() })
  const { page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url)
  await page.evaluate(({ email, password }) => core.useAuthStore().login({ email, password }), account)
  for (let run = 0; run < RUNS; run += 1) {
    const result = await page.evaluate(async () => {
      const agent = core.ai.useAgent()
      await agent.openSession('bench-session')
      const start = performance.now()
      await agent.loadTurnTimeline(0)
      return { ms: performance.now() - start, steps: agent.sessionTurns[0].timeline.length }
    })
    if (result.steps !== EVENTS) throw new Error(`expected ${EVENTS} steps, got ${result.steps}`)
    timings.push(result.ms)
  }

  // The client alone: an API client that answers the timeline's JSON text from memory.
  const reply = JSON.stringify({ items: ai.runs.get('bench-run').timeline() })
  for (let run = 0; run < RUNS; run += 1) {
    const result = await page.evaluate(async (text) => {
      const agent = core.ai.useAgent()
      await agent.openSession('bench-session')
      core.registries.registerUseApi(() => ({ get: async () => JSON.parse(text) }))
      try {
        const start = performance.now()
        await agent.loadTurnTimeline(0)
        return { ms: performance.now() - start, steps: agent.sessionTurns[0].timeline.length }
      } finally {
        core.registries.registerUseApi(core.useApi)
      }
    }, reply)
    if (result.steps !== EVENTS) throw new Error(`expected ${EVENTS} steps, got ${result.steps}`)
    clientTimings.push(result.ms)
  }
} finally {
  await bed.close()
}

const figures = (values) => `median ${median(values).toFixed(1)} ms, min ${Math.min(...values).toFixed(1)} ms, max ${Math.max(...values).toFixed(1)} ms over ${RUNS} runs`
console.log(`loadTurnTimeline of ${EVENTS} stored events, the client's work (reply parsed, folded, written): ${figures(clientTimings)} (target under 50 ms)`)
console.log(`loadTurnTimeline of ${EVENTS} stored events, end to end with the fake service's request: ${figures(timings)}`)
