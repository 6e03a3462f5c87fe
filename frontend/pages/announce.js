// How a line that appears is told to a screen reader. An error carries the alert role on the
// element that appears holding its text: engines announce an alert when its node is created, and
// of the ways to mark a message, the alert role is the only one that this program's engine passes
// to the desktop's accessibility bus (there it sends no event: a screen reader finds the alert in
// the tree, and a form's failed submit also moves the focus onto its error line). A confirmation is
// told politely, so that it waits until what is being read has been read; this engine passes no
// polite form to the bus at all.
export const ALERT = Object.freeze({ role: 'alert' })
export const POLITE = Object.freeze({ role: 'status', 'aria-live': 'polite' })

/** The form for a message line of `type` "error" or "success". */
export const announcedAs = (type) => (type === 'error' ? ALERT : POLITE)
