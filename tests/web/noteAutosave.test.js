import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { HttpError, errorText } from '../../frontend/core/httpError.js'
import { notKeptStorageFull } from '../../frontend/core/notes/storageRoom.js'
import { keptForNextSignIn } from '../../frontend/core/sessionEvents.js'
import { createAutosave, isEmptyNote } from '../../frontend/pages/note/autosave.js'

const conflict = () => new HttpError(409, { error: 'Version conflict' })
const refusal = () => new HttpError(422, { error: 'Content too large' })

/**
 * An engine over a scripted store update. Each call takes the next answer: 'ok' (answered at
 * once), 'hold' (answered by the test through `calls[i].answer()`), or an error to reject with.
 */
function rig(answers = [], { entries = new Map(), route = { id: 'a' } } = {}) {
  const calls = []
  let inFlight = 0
  let mostInFlight = 0
  const update = (id, fields, options) => {
    const call = { id, fields: { ...fields }, options }
    calls.push(call)
    inFlight += 1
    mostInFlight = Math.max(mostInFlight, inFlight)
    const script = answers.shift() ?? 'ok'
    return new Promise((resolve, reject) => {
      const settle = (outcome) => {
        inFlight -= 1
        if (outcome instanceof Error) reject(outcome)
        else resolve({ id, version: calls.length + 1 })
      }
      call.answer = (outcome = 'ok') => settle(outcome)
      if (script !== 'hold') settle(script)
    })
  }
  const seen = { saved: [], failed: [] }
  const engine = createAutosave({
    update,
    routeId: () => route.id,
    onSaved: (id, record) => seen.saved.push([id, record.version]),
    onFailed: (id, error) => seen.failed.push([id, errorText(error)]),
    entries,
  })
  return { engine, calls, seen, route, entries, mostInFlight: () => mostInFlight }
}

const pause = (ms) => vi.advanceTimersByTimeAsync(ms)

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

describe('the save path', () => {
  const sequences = [
    {
      name: 'title and body typed within one pause go in one call',
      async run({ engine, calls }) {
        engine.schedule('a', { title: 'Plan' })
        await pause(600)
        engine.schedule('a', { content: '<p>x</p>' })
        await pause(999)
        expect(calls).toHaveLength(0)
        await pause(1)
      },
      sent: [{ title: 'Plan', content: '<p>x</p>' }],
    },
    {
      name: 'a later value of a field replaces the earlier one',
      async run({ engine }) {
        engine.schedule('a', { content: '<p>1</p>' })
        engine.schedule('a', { content: '<p>12</p>' })
        await pause(1000)
      },
      sent: [{ content: '<p>12</p>' }],
    },
    {
      name: 'a pause ending during the save waits for it, then sends all typed since',
      answers: ['hold'],
      async run({ engine, calls }) {
        engine.schedule('a', { content: '<p>1</p>' })
        await pause(1000)
        engine.schedule('a', { content: '<p>12</p>' })
        await pause(1000)
        engine.schedule('a', { title: 'T' })
        await pause(1000)
        expect(calls).toHaveLength(1)
        calls[0].answer()
        await pause(0)
      },
      sent: [{ content: '<p>1</p>' }, { content: '<p>12</p>', title: 'T' }],
    },
    {
      name: 'a conflict sends the fields once more, under what was typed meanwhile',
      answers: ['hold', 'ok'],
      async run({ engine, calls }) {
        engine.schedule('a', { title: 'Mine', content: '<p>old</p>' })
        await pause(1000)
        engine.schedule('a', { content: '<p>newer</p>' })
        calls[0].answer(conflict())
        await pause(0)
      },
      sent: [
        { title: 'Mine', content: '<p>old</p>' },
        { title: 'Mine', content: '<p>newer</p>' },
      ],
      saved: 1,
    },
    {
      name: 'two conflicts in a row: sent a third time, and saved',
      answers: [conflict(), conflict()],
      async run({ engine }) {
        engine.schedule('a', { title: 'Mine' })
        await pause(1000)
      },
      sent: [{ title: 'Mine' }, { title: 'Mine' }, { title: 'Mine' }],
      saved: 1,
    },
    {
      name: 'four conflicts in a row: the failure shows and the fields wait for the next edit',
      answers: [conflict(), conflict(), conflict(), conflict()],
      async run({ engine, seen }) {
        engine.schedule('a', { title: 'Mine' })
        await pause(1000)
        expect(seen.failed).toEqual([['a', 'Version conflict']])
        expect(engine.holdsChanges('a')).toBe(true)
        engine.schedule('a', { content: '<p>more</p>' })
        await pause(1000)
      },
      sent: [{ title: 'Mine' }, { title: 'Mine' }, { title: 'Mine' }, { title: 'Mine' }, { title: 'Mine', content: '<p>more</p>' }],
      failed: 1,
      saved: 1,
    },
    {
      name: 'a refusal keeps the fields; the flush sends them again',
      answers: [refusal()],
      async run({ engine, seen }) {
        engine.schedule('a', { content: '<p>big</p>' })
        await pause(1000)
        expect(seen.failed).toEqual([['a', 'Content too large']])
        await engine.flush()
      },
      sent: [{ content: '<p>big</p>' }, { content: '<p>big</p>' }],
      failed: 1,
      saved: 1,
    },
    {
      name: 'Ctrl+S sends the pending fields with title and content at once, and clears them',
      async run({ engine, calls }) {
        engine.schedule('a', { content: '<p>ab</p>' })
        await pause(300)
        void engine.saveNow('a', { title: 'T', content: '<p>ab</p>' })
        await pause(0)
        expect(calls).toHaveLength(1)
        await pause(5000)
      },
      sent: [{ title: 'T', content: '<p>ab</p>' }],
    },
    {
      name: 'keys typed during a Ctrl+S save stay pending and follow it',
      answers: ['hold'],
      async run({ engine, calls }) {
        void engine.saveNow('a', { title: 'T', content: '<p>a</p>' })
        await pause(0)
        engine.schedule('a', { content: '<p>ab</p>' })
        await pause(1000)
        expect(engine.holdsChanges('a')).toBe(true)
        calls[0].answer()
        await pause(0)
      },
      sent: [{ title: 'T', content: '<p>a</p>' }, { content: '<p>ab</p>' }],
    },
    {
      name: 'typing in another note within the pause sends the first note at once',
      async run({ engine, route }) {
        engine.schedule('a', { content: '<p>a</p>' })
        route.id = 'b'
        engine.schedule('b', { content: '<p>b</p>' })
        await pause(0)
        await pause(1000)
      },
      sent: [{ content: '<p>a</p>' }, { content: '<p>b</p>' }],
      ids: ['a', 'b'],
    },
    {
      name: 'a timer firing after the route moved on sends nothing until the flush',
      async run({ engine, route, calls }) {
        engine.schedule('a', { content: '<p>a</p>' })
        route.id = 'b'
        await pause(1000)
        expect(calls).toHaveLength(0)
        await engine.flush()
      },
      sent: [{ content: '<p>a</p>' }],
    },
    {
      name: 'fields typed under a temporary id go out under the service id',
      async run({ engine, route }) {
        engine.schedule('temp_1', { content: '<p>offline</p>' })
        engine.rename('temp_1', 'n1')
        route.id = 'n1'
        await pause(1000)
      },
      sent: [{ content: '<p>offline</p>' }],
      ids: ['n1'],
    },
    {
      name: 'a save the store kept for the account whose session ended is not sent again',
      answers: [keptForNextSignIn()],
      async run({ engine }) {
        engine.schedule('a', { content: '<p>kept</p>' })
        await pause(1000)
        await engine.flush()
        expect(engine.holdsChanges('a')).toBe(false)
      },
      sent: [{ content: '<p>kept</p>' }],
      saved: 0,
      failed: 1,
    },
    {
      name: 'a save that storage could not keep goes again with the next one',
      answers: [notKeptStorageFull()],
      async run({ engine }) {
        engine.schedule('a', { title: 'Typed offline' })
        await pause(1000)
        expect(engine.holdsChanges('a')).toBe(true)
        engine.schedule('a', { content: '<p>more</p>' })
        await pause(1000)
      },
      sent: [{ title: 'Typed offline' }, { title: 'Typed offline', content: '<p>more</p>' }],
      saved: 1,
      failed: 1,
    },
  ]

  test.each(sequences)('$name', async ({ answers = [], run, sent, ids, saved, failed = 0 }) => {
    const bed = rig(answers)
    await run(bed)
    expect(bed.calls.map((call) => call.fields)).toEqual(sent)
    expect(bed.calls.every((call) => call.options?.reportConflict === true)).toBe(true)
    if (ids) expect(bed.calls.map((call) => call.id)).toEqual(ids)
    expect(bed.mostInFlight()).toBe(1)
    expect(bed.seen.failed).toHaveLength(failed)
    expect(bed.seen.saved).toHaveLength(saved ?? sent.length)
  })
})

describe('what a save after a conflict tells the page', () => {
  test.each([
    ['no conflict: nothing', [], {}, null],
    ['the body sent after a conflict: the title is the other device\'s', [conflict()], {}, ['content']],
    ['a title typed while the conflict was read: both are the user\'s', [conflict()], { title: 'Mine' }, ['content', 'title']],
  ])('%s', async (_name, failures, typedMeanwhile, userFields) => {
    const heard = []
    const engine = createAutosave({
      update: async () => {
        const failure = failures.shift()
        if (failure) {
          // The page keeps typing while the newer copy is read.
          if (Object.keys(typedMeanwhile).length > 0) engine.schedule('a', typedMeanwhile)
          throw failure
        }
        return { id: 'a', version: 3 }
      },
      routeId: () => 'a',
      onSaved: (_id, _record, details) => heard.push(details && [...details.userFields].sort()),
      entries: new Map(),
    })
    engine.schedule('a', { content: '<p>mine</p>' })
    await pause(1000)
    expect(heard[0]).toEqual(userFields)
  })
})

describe('what the page may take over', () => {
  test('nothing while fields wait for the pause, nor while their save is on its way', async () => {
    const { engine, calls } = rig(['hold'])
    expect(engine.holdsChanges('a')).toBe(false)
    engine.schedule('a', { content: '<p>x</p>' })
    expect(engine.holdsChanges('a')).toBe(true)
    await pause(1000)
    expect(engine.holdsChanges('a')).toBe(true)
    expect(engine.busy()).toBe(true)
    calls[0].answer()
    await pause(0)
    expect(engine.holdsChanges('a')).toBe(false)
    expect(engine.busy()).toBe(false)
  })
})

describe('what would die with the page', () => {
  test('the fields of the save on its way, under the unsent ones, and no request after', async () => {
    const { engine, calls } = rig(['hold'])
    engine.schedule('a', { title: 'Sent', content: '<p>sent</p>' })
    await pause(1000)
    engine.schedule('a', { content: '<p>typed after</p>' })
    expect(engine.takeUnsent()).toEqual([['a', { title: 'Sent', content: '<p>typed after</p>' }]])
    await pause(5000)
    expect(calls).toHaveLength(1)
  })

  test("a second page finds the first one's save on its way and waits for it", async () => {
    const entries = new Map()
    const first = rig(['hold'], { entries })
    first.engine.schedule('a', { content: '<p>1</p>' })
    await pause(1000)
    first.engine.dispose()
    const second = rig([], { entries })
    void second.engine.saveNow('a', { title: '', content: '<p>12</p>' })
    await pause(0)
    expect(second.calls).toHaveLength(0)
    first.calls[0].answer()
    await pause(0)
    expect(second.calls.map((call) => call.fields)).toEqual([{ title: '', content: '<p>12</p>' }])
  })
})

describe('an empty note', () => {
  const cases = [
    ['an empty paragraph', '', '<p></p>', true],
    ['"Untitled" and blank paragraphs', ' Untitled ', '<p> </p><p><br></p>', true],
    ['no content at all', '', '', true],
    ['a title', 'Plan', '<p></p>', false],
    ['some text', '', '<p>x</p>', false],
    ['an image only', '', '<p><img src="data:image/png;base64,AAAA"></p>', false],
    ['an empty table', '', '<table><tbody><tr><td><p></p></td></tr></tbody></table>', false],
    ['a rule', '', '<hr>', false],
    ['a formula block', '', '<div data-math-block="" data-latex="x"></div>', false],
    ['an inline formula', '', '<p><span data-math-inline="" data-latex="x"></span></p>', false],
    ['a diagram', '', '<div data-mermaid="" data-code="graph TD"></div>', false],
    ['a note link', '', '<p><a data-note-link="" data-note-id="n2" href="/notes/n2"></a></p>', false],
  ]
  test.each(cases)('%s', (_name, title, content, empty) => {
    expect(isEmptyNote(title, content)).toBe(empty)
  })
})
