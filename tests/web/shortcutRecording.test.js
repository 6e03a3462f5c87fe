import { expect, test } from 'vitest'
import { keyName, recordKeyPress, recordingEnd } from '../../frontend/pages/settings/shortcutRecording.js'

const press = (key, held = []) => ({
  key,
  ctrlKey: held.includes('ctrl'),
  altKey: held.includes('alt'),
  shiftKey: held.includes('shift'),
  metaKey: held.includes('meta'),
})

test.each([
  ['Control+Space', press(' ', ['ctrl']), { kind: 'shortcut', text: 'Ctrl+Space' }],
  ['Control+Alt+n', press('n', ['ctrl', 'alt']), { kind: 'shortcut', text: 'Ctrl+Alt+N' }],
  ['Control+Shift+K', press('K', ['shift', 'ctrl']), { kind: 'shortcut', text: 'Ctrl+Shift+K' }],
  ['Control+Shift+F5', press('F5', ['ctrl', 'shift']), { kind: 'shortcut', text: 'Ctrl+Shift+F5' }],
  ['Control+ArrowUp', press('ArrowUp', ['ctrl']), { kind: 'shortcut', text: 'Ctrl+Up' }],
  ['every modifier, in the fixed order', press('x', ['meta', 'shift', 'alt', 'ctrl']), { kind: 'shortcut', text: 'Ctrl+Alt+Shift+Super+X' }],
  ['Super+Escape', press('Escape', ['meta']), { kind: 'shortcut', text: 'Super+Escape' }],
  ['a shifted character stays as given', press('!', ['ctrl', 'shift']), { kind: 'shortcut', text: 'Ctrl+Shift+!' }],
  ['"a" alone', press('a'), { kind: 'ignored' }],
  ['F5 alone', press('F5'), { kind: 'ignored' }],
  ['Shift alone', press('Shift', ['shift']), { kind: 'modifier', liveText: 'Shift+...' }],
  ['Control while Alt is held', press('Control', ['alt', 'ctrl']), { kind: 'modifier', liveText: 'Ctrl+Alt+...' }],
  // X11 reports the state from before the press: the pressed modifier is not among the flags yet.
  ['Control pressed, its flag not yet set', press('Control', ['alt']), { kind: 'modifier', liveText: 'Ctrl+Alt+...' }],
  ['the Super key as "Meta"', press('Meta'), { kind: 'modifier', liveText: 'Super+...' }],
  ['the Super key as the legacy "OS"', press('OS', ['ctrl']), { kind: 'modifier', liveText: 'Ctrl+Super+...' }],
])('%s', (_name, event, expected) => {
  expect(recordKeyPress(event)).toEqual(expected)
})

test.each([
  [' ', 'Space'],
  ['a', 'A'],
  ['ArrowDown', 'Down'],
  ['ArrowLeft', 'Left'],
  ['ArrowRight', 'Right'],
  ['Tab', 'Tab'],
  ['PageUp', 'PageUp'],
  ['constructor', 'constructor'],
])('the key value %j is named %j', (key, name) => {
  expect(keyName(key)).toBe(name)
})

test.each([
  ['Escape', press('Escape'), 'cancel'],
  ['Tab', press('Tab'), 'leave'],
  ['Shift+Tab', press('Tab', ['shift']), 'leave'],
  ['Ctrl+Tab', press('Tab', ['ctrl']), null],
  ['Ctrl+Shift+Tab', press('Tab', ['ctrl', 'shift']), null],
  ['Alt+Tab', press('Tab', ['alt']), null],
  ['Super+Escape', press('Escape', ['meta']), null],
  ['Shift+Escape', press('Escape', ['shift']), null],
  ['Ctrl+Shift+K', press('K', ['ctrl', 'shift']), null],
  ['"k" alone', press('k'), null],
])('while recording, %s ends the recording: %j', (_name, event, expected) => {
  expect(recordingEnd(event)).toBe(expected)
})
