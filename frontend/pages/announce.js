// The one road of every status and error message of both windows to a screen reader. An element
// that shows a message is a live region of its urgency (an alert for an error, a polite status
// for a confirmation), for engines that pass live regions on. This program's engine passes none
// of them to the desktop's accessibility bus and sends no event for an alert, so each message is
// also handed to the host, which has the desktop's screen reader speak it in the calling window
// without moving the keyboard focus (and does nothing while no screen reader runs).
import { hasNativeBridge, invoke } from '../core/nativeBridge.js'

export const POLITE = 'polite'
export const ASSERTIVE = 'assertive'
const ANNOUNCE_COMMAND = 'plugin:screen-reader|announce'
// The host speaks no more than this of one message.
export const SPOKEN_LIMIT = 500

/** The urgency of a message line of `type` "error" or "success". */
export const urgencyOf = (type) => (type === 'error' ? ASSERTIVE : POLITE)

/** The live-region attributes of a message of `urgency`. */
export const liveRegion = (urgency) => (urgency === ASSERTIVE ? { role: 'alert' } : { role: 'status', 'aria-live': 'polite' })

const spokenForm = (text) => String(text ?? '').replace(/\s+/g, ' ').trim()

/** Hands `text` to the host to be spoken with `urgency`; nothing without a host or a text. */
export function announce(text, urgency = POLITE) {
  const spoken = spokenForm(text)
  if (!spoken || !hasNativeBridge()) return
  invoke(ANNOUNCE_COMMAND, { text: spoken.slice(0, SPOKEN_LIMIT), urgency }).catch((error) => {
    console.error('A message could not be handed to the screen reader:', error)
  })
}

// What the directive's value asks: an urgency alone makes the element a live region whose text
// is spoken; `{ text, urgency }` speaks that text for an element that is no message line itself.
const reading = (value) => (typeof value === 'object' && value !== null ? { text: value.text, urgency: value.urgency ?? POLITE, region: false } : { urgency: value ?? POLITE, region: true })

// Before the element is in the document: an engine gives an element that gains its role later a
// new accessible object, and a focus moved onto the line meanwhile would be told of the old one.
function markRegion(element, value) {
  const { urgency, region } = reading(value)
  if (region) for (const [name, setting] of Object.entries(liveRegion(urgency))) element.setAttribute(name, setting)
}

function tell(element, value) {
  markRegion(element, value)
  const { text, urgency, region } = reading(value)
  const spoken = spokenForm(region ? element.textContent : text)
  if (spoken === element.__announcedText) return
  element.__announcedText = spoken
  // Once the page's update is done: a line that took the focus (a failed submit) is heard
  // through the focus move already, and speaking it again would say it twice.
  queueMicrotask(() => {
    if (!element.contains(document.activeElement)) announce(spoken, urgency)
  })
}

/**
 * `v-announced="urgency"` (or `v-announced="{ text, urgency }"`): the message is spoken when its
 * element appears, and again only when what it says changes.
 */
export const vAnnounced = Object.freeze({
  beforeMount: (element, binding) => markRegion(element, binding.value),
  mounted: (element, binding) => tell(element, binding.value),
  updated: (element, binding) => tell(element, binding.value),
})
