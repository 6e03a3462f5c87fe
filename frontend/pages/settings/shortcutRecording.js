// Turns key presses in the shortcut field into the shortcut text that the host parses:
// modifiers in a fixed order, then one key, joined by "+".

export const DEFAULT_SHORTCUT = 'Ctrl+Space'

// Each modifier key value with the event flag it sets. Chromium reports the Windows or Super key
// as "Meta"; older X11 key maps can still give the legacy "OS", "Super" or "Hyper" for it.
const MODIFIER_FLAGS = Object.freeze({
  Control: 'ctrlKey',
  Alt: 'altKey',
  Shift: 'shiftKey',
  Meta: 'metaKey',
  OS: 'metaKey',
  Super: 'metaKey',
  Hyper: 'metaKey',
})

const KEY_NAMES = Object.freeze({
  ' ': 'Space',
  ArrowUp: 'Up',
  ArrowDown: 'Down',
  ArrowLeft: 'Left',
  ArrowRight: 'Right',
})

/** The held modifiers of a key event, always in the order Ctrl, Alt, Shift, Super. */
export function heldModifiers({ ctrlKey, altKey, shiftKey, metaKey }) {
  const held = []
  if (ctrlKey) held.push('Ctrl')
  if (altKey) held.push('Alt')
  if (shiftKey) held.push('Shift')
  if (metaKey) held.push('Super')
  return held
}

const pickFlags = ({ ctrlKey, altKey, shiftKey, metaKey }) => ({ ctrlKey, altKey, shiftKey, metaKey })

/** The shortcut grammar's name of a key value as the browser reports it. */
export function keyName(key) {
  if (Object.prototype.hasOwnProperty.call(KEY_NAMES, key)) return KEY_NAMES[key]
  // One character, counted by code point so that a character outside the BMP counts as one.
  if ([...key].length === 1) return key.toUpperCase()
  return key
}

/**
 * Whether a key press while recording ends it instead of being recorded: 'cancel' for Escape
 * (nothing changes), 'leave' for Tab and Shift+Tab (the focus moves on; taken system-wide,
 * Shift+Tab would be lost to every program's backward navigation), else null. With Ctrl, Alt or
 * Super held they are combinations like any other.
 */
export function recordingEnd({ key, ctrlKey, altKey, metaKey, shiftKey }) {
  if (ctrlKey || altKey || metaKey) return null
  if (key === 'Escape' && !shiftKey) return 'cancel'
  if (key === 'Tab') return 'leave'
  return null
}

/**
 * What one key press while recording means:
 * {kind: 'modifier', liveText} while only modifiers are pressed, {kind: 'ignored'} for a key
 * without any modifier, {kind: 'shortcut', text} for a complete shortcut.
 */
export function recordKeyPress(event) {
  const flag = Object.prototype.hasOwnProperty.call(MODIFIER_FLAGS, event.key) ? MODIFIER_FLAGS[event.key] : null
  if (flag) {
    // X11 reports the modifier state from before the press, so the pressed key counts as held.
    const held = heldModifiers({ ...pickFlags(event), [flag]: true })
    return { kind: 'modifier', liveText: [...held, '...'].join('+') }
  }
  const held = heldModifiers(event)
  if (held.length === 0) return { kind: 'ignored' }
  return { kind: 'shortcut', text: [...held, keyName(event.key)].join('+') }
}
