import { afterEach, describe, expect, test } from 'vitest'
import { ASSERTIVE, POLITE, SPOKEN_LIMIT, announce, urgencyOf, liveRegion } from '../../frontend/pages/announce.js'
import { nextSaveAnnouncement } from '../../frontend/pages/note/saveAnnouncement.js'
import { SPOKEN_ANSWER_LENGTH, spokenAnswer } from '../../frontend/pages/ai/aiFormat.js'
import { createGeneralState } from '../../frontend/pages/settings/generalState.js'

function recordingBridge() {
  const calls = []
  window.nativeBridge = {
    invoke(key, args) {
      calls.push({ key, args })
      return Promise.resolve(null)
    },
  }
  return calls
}

afterEach(() => {
  delete window.nativeBridge
})

describe('announce', () => {
  test.each([
    ['a confirmation', 'Display name updated', POLITE, { text: 'Display name updated', urgency: 'polite' }],
    ['an error', 'Not saved: the disk is full', ASSERTIVE, { text: 'Not saved: the disk is full', urgency: 'assertive' }],
    ['spaces folded', '  Saved to\n   /tmp/a.md ', POLITE, { text: 'Saved to /tmp/a.md', urgency: 'polite' }],
    ['cut at the limit', 'a'.repeat(SPOKEN_LIMIT + 20), POLITE, { text: 'a'.repeat(SPOKEN_LIMIT), urgency: 'polite' }],
  ])('%s goes to the host with its urgency', (_, text, urgency, args) => {
    const calls = recordingBridge()
    announce(text, urgency)
    expect(calls).toEqual([{ key: 'plugin:screen-reader|announce', args }])
  })

  test('an empty text goes nowhere, and without a host nothing fails', () => {
    const calls = recordingBridge()
    announce('   ', POLITE)
    expect(calls).toEqual([])
    delete window.nativeBridge
    expect(() => announce('Saved', POLITE)).not.toThrow()
  })

  test('an error is assertive and an alert; a confirmation polite', () => {
    expect(urgencyOf('error')).toBe(ASSERTIVE)
    expect(urgencyOf('success')).toBe(POLITE)
    expect(liveRegion(ASSERTIVE)).toEqual({ role: 'alert' })
    expect(liveRegion(POLITE)).toEqual({ role: 'status', 'aria-live': 'polite' })
  })
})

describe('the save state that is spoken', () => {
  // Each row: the badge's kinds in turn, and what is said at each.
  test.each([
    ['saves after pauses say nothing', ['saving', 'saved', undefined, 'saving', 'saved'], [null, null, null, null, null]],
    ['"Saved" once after a failure', ['saving', 'failed', 'saving', 'saved', 'saving', 'saved'], [null, null, null, 'Saved', null, null]],
    ['a failure that goes on says "Saved" only at its end', ['failed', 'failed', 'saving', 'failed', 'saved'], [null, null, null, null, 'Saved']],
    ['the badge gone meanwhile', ['failed', undefined, 'saved'], [null, null, 'Saved']],
  ])('%s', (_, kinds, said) => {
    let unsaved = false
    const heard = kinds.map((kind) => {
      const next = nextSaveAnnouncement(unsaved, kind)
      unsaved = next.unsaved
      return next.say
    })
    expect(heard).toEqual(said)
  })
})

describe('a finished answer as spoken', () => {
  test.each([
    ['a short answer', 'Yes, **three** notes.', ['Yes, three notes.', 'answer complete']],
    ['a link keeps its words', 'See [the plan](https://example.com/p) now', ['See the plan now', 'answer complete']],
    ['a long answer is cut', `# Title\n\n${'word '.repeat(100)}`, [`Title ${'word '.repeat(100)}`.slice(0, SPOKEN_ANSWER_LENGTH), 'answer complete']],
    ['an empty answer', '', ['answer complete']],
  ])('%s', (_, markdown, parts) => {
    expect(spokenAnswer(markdown)).toEqual(parts)
  })
})

describe('recording a shortcut as spoken', () => {
  const key = (init) => new KeyboardEvent('keydown', { cancelable: true, ...init })
  const spoken = (calls) => calls.filter((call) => call.key === 'plugin:screen-reader|announce').map((call) => call.args.text)

  test('its start once, however often the field is clicked, and a cancel with the shortcut kept', () => {
    const calls = recordingBridge()
    const general = createGeneralState({ auth: {}, router: {}, updater: {} })
    general.state.shortcut.value = 'Ctrl+Space'
    general.startRecording()
    general.startRecording()
    general.onShortcutKey(key({ key: 'Escape' }))
    expect(spoken(calls)).toEqual(['Recording: press the keys', 'Recording cancelled; the shortcut stays Ctrl+Space'])
    expect(general.state.shortcut.recording).toBe(false)
    general.dispose()
  })
})
