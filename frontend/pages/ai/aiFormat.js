// Small display rules shared by the assistant's panels.
import { localDateFormat } from '../../core/dateFormat.js'

// Made once, when the assistant loads: the engine's first date formatter costs a long task,
// which would otherwise fall on the first message shown.
const dateFormat = localDateFormat({ month: 'short', day: 'numeric', hour: '2-digit', minute: '2-digit' })

/** A date as the user's locale writes it: abbreviated month, day, hours and minutes. */
export function formatAiDate(value) {
  const date = new Date(value)
  return Number.isNaN(date.getTime()) ? '' : dateFormat.format(date)
}

/** "{used}/{limit} {unit}", the text for a plan without the feature, or nothing. */
export function usageText(status, unit, unavailable) {
  if (!status) return ''
  if (status.limit === 0) return unavailable
  return `${status.used}/${status.limit} ${unit}`
}

/** How full the usage bar is, in per cent. */
export function usageFill(status) {
  if (!status || !status.limit) return 0
  return Math.min(100, (status.used / status.limit) * 100)
}

const PREVIEW_LIMIT = 160

/** One value of a proposed change's preview: "—" for none, a text as it is, else its JSON. */
export function previewValue(value) {
  if (value === undefined || value === null) return '—'
  const text = typeof value === 'string' ? value : JSON.stringify(value)
  return text.length > PREVIEW_LIMIT ? `${text.slice(0, PREVIEW_LIMIT)}…` : text
}

/** Ctrl+Enter or Meta+Enter; Enter alone adds a line. */
export const isSubmitKey = (event) => event.key === 'Enter' && (event.ctrlKey || event.metaKey)

// How much of a finished answer a screen reader says before "answer complete".
export const SPOKEN_ANSWER_LENGTH = 200

/** What is said of a finished answer: its first characters as read (Markdown marks left out), then that it is complete. */
export function spokenAnswer(markdown) {
  const plain = String(markdown ?? '')
    .replace(/!?\[([^\]]*)\]\([^)]*\)/g, '$1')
    .replace(/[*_`#>~|]+/g, ' ')
    .replace(/\s+/g, ' ')
    .trim()
  return [plain.slice(0, SPOKEN_ANSWER_LENGTH), 'answer complete'].filter(Boolean)
}
