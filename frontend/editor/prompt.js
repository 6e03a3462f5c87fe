// The one place the editor asks the user for a text (a link or image address), so that the
// dialog can be answered in one place.
export function askText(message, value) {
  return window.prompt(message, value)
}
