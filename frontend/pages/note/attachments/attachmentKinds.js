// How an attachment is shown: its list icon, how its preview shows it, and its size text. Each
// table is read top to bottom and the first matching line wins, so an Office Open XML
// spreadsheet ("...document.spreadsheetml.sheet") gets the spreadsheet icon, not the document one.

const startsWith = (prefix) => (type) => type.startsWith(prefix)
const is = (exact) => (type) => type === exact
const contains = (...parts) => (type) => parts.some((part) => type.includes(part))

const PREVIEW_KINDS = [
  [startsWith('image/'), 'image'],
  [is('application/pdf'), 'pdf'],
  [(type) => type.startsWith('text/') || type === 'application/json' || type === 'application/xml', 'text'],
]

const ICONS = [
  [startsWith('image/'), 'pi pi-image'],
  [is('application/pdf'), 'pi pi-file-pdf'],
  [contains('sheet', 'excel'), 'pi pi-file-excel'],
  [contains('word', 'document'), 'pi pi-file-word'],
  [startsWith('text/'), 'pi pi-file-edit'],
]

const firstMatch = (table, type, otherwise) => {
  const text = typeof type === 'string' ? type : ''
  for (const [matches, value] of table) if (matches(text)) return value
  return otherwise
}

/** "image", "pdf" or "text" for a media type; null when the file is downloaded instead. */
export const previewKind = (mimeType) => firstMatch(PREVIEW_KINDS, mimeType, null)

/** The list icon's classes for a media type. */
export const attachmentIcon = (mimeType) => firstMatch(ICONS, mimeType, 'pi pi-file')

/**
 * The type a preview's contents get, whatever the service served them as: a file served as HTML
 * must never be rendered as a document of the app's own origin, and text is only ever text.
 */
export function previewBlobType(kind, mimeType) {
  if (kind === 'image') return mimeType
  if (kind === 'pdf') return 'application/pdf'
  return 'text/plain'
}

/** "1023 B", "1.5 KB", "1.0 MB". */
export function sizeText(bytes) {
  const size = Number(bytes) || 0
  if (size < 1024) return `${size} B`
  if (size < 1024 * 1024) return `${(size / 1024).toFixed(1)} KB`
  return `${(size / (1024 * 1024)).toFixed(1)} MB`
}
