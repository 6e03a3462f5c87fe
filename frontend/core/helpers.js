// Small checks and conversions that modules across the front end share.

/** A plain record: an object that is neither null nor an array. */
export const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value)

/** A list reply of the AI and agent endpoints: the array under `items`, or an empty list. */
export const itemsOf = (reply) => (Array.isArray(reply?.items) ? reply.items : [])

const ENTITIES = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' }

/** Text placed into HTML: every character that could open markup or end an attribute. */
export const escapeHtml = (text) => String(text ?? '').replace(/[&<>"']/g, (char) => ENTITIES[char])

// A note made without a connection carries "temp_" and a UUID until the service has created it.
export const TEMP_ID_PREFIX = 'temp_'

export const isTemporaryId = (id) => typeof id === 'string' && id.startsWith(TEMP_ID_PREFIX)
