import { describe, expect, test } from 'vitest'
import {
  AGENT_RUN_STATES,
  initialAgentViewState,
  parseAgentEvent,
  proposedActionsOfRun,
  reduceAgentEvent,
  reduceAgentEvents,
} from '../../frontend/core/ai/agentEvents.js'

const deepFreeze = (value) => {
  if (value && typeof value === 'object') {
    Object.freeze(value)
    for (const inner of Object.values(value)) deepFreeze(inner)
  }
  return value
}

const event = (type, payload = {}, sequence = 0, runId = '') => deepFreeze({ type, run_id: runId, sequence, payload })
const fresh = (fields = {}) => deepFreeze({ ...initialAgentViewState(), ...fields })
const reduceAll = (events, state = fresh()) => events.reduce((current, next) => reduceAgentEvent(current, deepFreeze(next)), state)
const onlyItem = (state) => {
  expect(state.timeline).toHaveLength(1)
  return state.timeline[0]
}

describe('parseAgentEvent', () => {
  test.each([
    ['a whole event', 'data: {"type":"thinking","run_id":"r1","sequence":4,"payload":{"text":"hm"}}', { type: 'thinking', run_id: 'r1', sequence: 4, payload: { text: 'hm' } }],
    ['defaults for absent fields', 'data: {"type":"done"}', { type: 'done', run_id: '', sequence: 0, payload: {} }],
    ['a sequence that is not a number', 'data: {"type":"done","sequence":"7"}', { type: 'done', run_id: '', sequence: 0, payload: {} }],
    ['a payload that is not an object', 'data: {"type":"done","payload":[1]}', { type: 'done', run_id: '', sequence: 0, payload: {} }],
    ['a run id that is not a text', 'data: {"type":"done","run_id":5}', { type: 'done', run_id: '', sequence: 0, payload: {} }],
    ['"\\r" of a "\\r\\n" line end', 'data: {"type":"done"}\r', { type: 'done', run_id: '', sequence: 0, payload: {} }],
    ['no type', 'data: {"sequence":1}', null],
    ['an empty type', 'data: {"type":""}', null],
    ['"data:" without the blank', 'data:{"type":"done"}', null],
    ['an "event:" line', 'event: done', null],
    ['a line that is not JSON', 'data: {"type":', null],
    ['a JSON value that is not an object', 'data: "done"', null],
    ['a blank line', '', null],
  ])('%s', (_name, line, expected) => {
    expect(parseAgentEvent(line)).toEqual(expected)
  })
})

describe('reduceAgentEvent: sequences', () => {
  test('1, 2, 2, 3, 1 apply as 1, 2, 3', () => {
    const state = reduceAll([1, 2, 2, 3, 1].map((n) => event('thinking', { text: `t${n}` }, n)))
    expect(state.timeline.map((item) => item.text)).toEqual(['t1', 't2', 't3'])
    expect(state.lastEventSequence).toBe(3)
  })

  test('sequence 0 applies every time and leaves lastEventSequence as it was', () => {
    const state = reduceAll([event('thinking', { text: 'a' }, 5), event('thinking', { text: 'b' }, 0), event('thinking', { text: 'b' }, 0)])
    expect(state.timeline.map((item) => [item.sequence, item.text])).toEqual([[5, 'a'], [0, 'b'], [0, 'b']])
    expect(state.lastEventSequence).toBe(5)
  })

  test('an ignored event answers the same state; an applied one a new record and timeline', () => {
    const state = fresh({ lastEventSequence: 4 })
    expect(reduceAgentEvent(state, event('thinking', { text: 'x' }, 4))).toBe(state)
    const next = reduceAgentEvent(state, event('thinking', { text: 'x' }, 5))
    expect(next).not.toBe(state)
    expect(next.timeline).not.toBe(state.timeline)
    expect(state.timeline).toEqual([])
  })

  test('an unknown type only moves lastEventSequence', () => {
    const state = fresh()
    expect(reduceAgentEvent(state, event('heartbeat', {}, 9))).toEqual({ ...state, lastEventSequence: 9 })
  })
})

describe('reduceAgentEvent: run states', () => {
  test.each([
    ['"run_state" with one of the eight states', [event('run_state', { state: 'executing' }, 1)], { runState: 'executing', terminal: false }],
    ['"run_state" with another state changes nothing else', [event('run_state', { state: 'paused' }, 2)], { runState: 'queued', terminal: false, lastEventSequence: 2 }],
    ['"run_state" "failed" ends the run without "done"', [event('run_state', { state: 'failed' }, 1)], { runState: 'failed', terminal: true }],
    ['"done" "completed" sets state and terminal', [event('done', { state: 'completed' }, 1)], { runState: 'completed', terminal: true }],
    ['"done" without a state keeps the state', [event('run_state', { state: 'executing' }, 1), event('done', {}, 2)], { runState: 'executing', terminal: true }],
    ['terminal stays once set', [event('done', {}, 1), event('run_state', { state: 'planning' }, 2)], { runState: 'planning', terminal: true }],
    ['"error" without a payload', [event('error', {}, 1)], { errorCode: 'error', error: 'Terjadi kesalahan.', terminal: false }],
    ['"error" with code and message', [event('error', { code: 'quota', message: 'Limit' }, 1)], { errorCode: 'quota', error: 'Limit' }],
    ['"error" with fields of the wrong type', [event('error', { code: 3, message: ['x'] }, 1)], { errorCode: 'error', error: 'Terjadi kesalahan.' }],
  ])('%s', (_name, events, fields) => {
    expect(reduceAll(events)).toMatchObject(fields)
  })

  test('AGENT_RUN_STATES holds the eight states', () => {
    expect(AGENT_RUN_STATES).toEqual(['queued', 'planning', 'awaiting_approval', 'executing', 'completed', 'partially_completed', 'failed', 'rejected'])
  })

  test('an "error" event adds an error step with its message', () => {
    expect(onlyItem(reduceAll([event('error', { message: 'Boom' }, 1)]))).toEqual({ sequence: 1, type: 'error', summary: 'Boom' })
  })
})

describe('reduceAgentEvent: texts', () => {
  const a = (n) => 'a'.repeat(n)
  test.each([
    ['a thinking text of 400 stays whole', 'thinking', { text: a(400) }, { text: a(400) }],
    ['a thinking text of 401 is cut to 400 and "..."', 'thinking', { text: a(401) }, { text: `${a(400)}...` }],
    ['a thinking text that is not a text is empty', 'thinking', { text: 42 }, { text: '' }],
    ['a cut counts UTF-16 units', 'thinking', { text: `${a(399)}😀` }, { text: `${a(399)}\ud83d...` }],
    ['a final narrative of 1200 is cut to 1000 in its step', 'final', { narrative: a(1200) }, { text: `${a(1000)}...` }],
  ])('%s', (_name, type, payload, fields) => {
    expect(onlyItem(reduceAll([event(type, payload, 1)]))).toMatchObject(fields)
  })

  test('the narrative is stored whole', () => {
    expect(reduceAll([event('final', { narrative: 'n'.repeat(1200) }, 1)]).narrative).toHaveLength(1200)
    expect(reduceAll([event('final', {}, 1)]).narrative).toBe('')
  })
})

describe('reduceAgentEvent: tool steps', () => {
  test.each([
    ['an error text', { tool: 'search', call_id: 'c1', error: 'denied' }, 'denied'],
    ['a result count of 3', { tool: 'search', result: { count: 3 } }, '3 hasil'],
    ['a result count of 0', { result: { count: 0 } }, '0 hasil'],
    ['a result with an error text and a count', { result: { error: 'bad query', count: 2 } }, 'bad query'],
    ['a payload error that is not a text', { error: { message: 'x' }, result: { count: 1 } }, '1 hasil'],
    ['a count that is not a number', { result: { count: '3' } }, ''],
    ['a result that is not an object', { result: 'ok' }, ''],
    ['an empty payload', {}, ''],
  ])('tool_result with %s', (_name, payload, summary) => {
    expect(onlyItem(reduceAll([event('tool_result', payload, 1)])).summary).toBe(summary)
  })

  test.each([
    ['tool_call', { tool: 'search', call_id: 'c1' }, { type: 'tool_call', tool: 'search', callId: 'c1' }],
    ['tool_call with absent fields', {}, { type: 'tool_call', tool: '', callId: '' }],
    ['tool_result', { tool: 'search', call_id: 'c2' }, { type: 'tool_result', tool: 'search', callId: 'c2', summary: '' }],
    ['action_proposed', { tool: 'move_note' }, { type: 'action_proposed', tool: 'move_note' }],
    ['action_state with an error text', { sequence: 2, tool: 'add_tag', state: 'failed', error: 'conflict' }, { type: 'action_state', tool: 'add_tag', actionSequence: 2, summary: 'conflict' }],
    ['action_state with a state', { sequence: 1, tool: 'add_tag', state: 'succeeded' }, { type: 'action_state', tool: 'add_tag', actionSequence: 1, summary: 'succeeded' }],
  ])('%s', (type, payload, fields) => {
    const typeName = type.split(' ')[0]
    expect(onlyItem(reduceAll([event(typeName, payload, 7)]))).toEqual({ sequence: 7, ...fields })
  })
})

describe('reduceAgentEvent: approval', () => {
  test('a mixed actions list keeps the complete entry; the count is the payload\'s', () => {
    const state = reduceAll([
      event('approval_required', {
        action_count: 3,
        actions: [{ sequence: 1, tool: 'create_note', preview: { title: 'Meeting' } }, 'create_note', { tool: 'delete_note' }],
      }, 4),
    ])
    expect(state.proposedActions).toEqual([{ sequence: 1, tool: 'create_note', risk: 'mutation', preview: { title: 'Meeting' }, expectedVersion: null }])
    expect(state.proposedActionCount).toBe(3)
    expect(state.runState).toBe('awaiting_approval')
    expect(onlyItem(state)).toEqual({ sequence: 4, type: 'approval_required', actionSequence: 3 })
  })

  test.each([
    ['risk, version and preview as given', { sequence: 2, tool: 'update_note', risk: 'destructive', preview: { id: 'n1' }, expected_version: 4 }, { sequence: 2, tool: 'update_note', risk: 'destructive', preview: { id: 'n1' }, expectedVersion: 4 }],
    ['a preview that is not an object', { sequence: 2, preview: ['x'] }, { sequence: 2, tool: '', risk: 'mutation', preview: {}, expectedVersion: null }],
  ])('an action with %s', (_name, entry, action) => {
    expect(reduceAll([event('approval_required', { action_count: 1, actions: [entry] }, 1)]).proposedActions).toEqual([action])
  })

  test.each([
    ['no count and no list', {}, 0, []],
    ['a list that is not a list', { action_count: 2, actions: { sequence: 1 } }, 2, []],
  ])('%s', (_name, payload, count, actions) => {
    const state = reduceAll([event('approval_required', payload, 1)])
    expect([state.proposedActionCount, state.proposedActions]).toEqual([count, actions])
  })

  test('a loaded run proposes its pending actions only', () => {
    const actions = proposedActionsOfRun([
      { state: 'pending', sequence: 1, tool_name: 'move_note', risk: 'mutation', preview_json: { to: 'Meeting' }, expected_version: 3 },
      { state: 'succeeded', sequence: 2, tool_name: 'add_tag', preview_json: {} },
    ])
    expect(actions).toEqual([{ sequence: 1, tool: 'move_note', risk: 'mutation', preview: { to: 'Meeting' }, expectedVersion: 3 }])
  })
})

test('folding a list in one call equals folding it event by event', () => {
  const events = [
    event('run_state', { state: 'planning' }, 1),
    event('thinking', { text: 'x' }, 2),
    event('thinking', { text: 'again' }, 2),
    event('tool_result', { result: { count: 2 } }, 3),
    event('error', {}, 0),
    event('done', { state: 'completed' }, 4),
  ]
  const start = fresh()
  expect(reduceAgentEvents(start, events)).toEqual(reduceAll(events))
  expect(start.timeline).toEqual([])
})
