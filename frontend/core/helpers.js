// Small checks and conversions that modules across the front end share.

/** A plain record: an object that is neither null nor an array. */
export const isRecord = (value) => value !== null && typeof value === 'object' && !Array.isArray(value)

/** A list reply of the AI and agent endpoints: the array under `items`, or an empty list. */
export const itemsOf = (reply) => (Array.isArray(reply?.items) ? reply.items : [])
