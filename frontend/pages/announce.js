// How a line that appears is told to a screen reader. An error carries the alert role on the
// element that appears holding its text: the engine announces an alert when its node is created,
// and of the ways to announce it is the only one that reaches the desktop's accessibility bus. A
// confirmation is told politely, so that it waits until what is being read has been read.
export const POLITE = Object.freeze({ role: 'status', 'aria-live': 'polite' })
