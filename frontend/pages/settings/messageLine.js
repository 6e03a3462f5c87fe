// A section's one message line: the outcome of its last action, or null.

export const successLine = (text) => ({ type: 'success', text })
export const errorLine = (text) => ({ type: 'error', text })
