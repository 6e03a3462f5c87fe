// What both quick-note pages make of the typed text: the note's title at the moment of
// saving and its content as editor HTML.
import { escapeHtml } from './html/escapeHtml.js'

const two = (n) => String(n).padStart(2, '0')

/** "Quick Note DD/MM/YYYY HH:MM" in local time. */
export function formatTitle(date = new Date()) {
  const day = `${two(date.getDate())}/${two(date.getMonth() + 1)}/${date.getFullYear()}`
  return `Quick Note ${day} ${two(date.getHours())}:${two(date.getMinutes())}`
}

/** One paragraph per line, with the characters HTML gives a meaning to escaped. */
export function contentFromText(text) {
  return `<p>${escapeHtml(text).replace(/\n/g, '</p><p>')}</p>`
}
