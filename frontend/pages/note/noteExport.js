// What the note page writes when a note is exported: the proposed file names, the save dialog's
// filter and the stand-alone HTML document.
import { fitFileName } from '../../core/fileNames.js'
import { cleanHtml } from '../../core/html/cleanHtml.js'
import { escapeHtml } from '../../core/html/escapeHtml.js'

export const UNTITLED = 'Untitled'

const EXPORT_STYLE = [
  'body{font-family:system-ui,sans-serif;max-width:700px;margin:2rem auto;padding:0 1rem;line-height:1.6}',
  'img{max-width:100%}',
  'pre{background:#f5f5f5;padding:1rem;border-radius:4px;overflow-x:auto}',
  'code{background:#f5f5f5;padding:2px 4px;border-radius:3px}',
  'table{border-collapse:collapse;width:100%}',
  'th,td{border:1px solid #ddd;padding:8px;text-align:left}',
  'ul[data-type="taskList"]{list-style:none;padding-left:0;margin:0}',
  'ul[data-type="taskList"] li{display:flex;align-items:flex-start;gap:8px;margin-bottom:4px;list-style-type:none}',
  'ul[data-type="taskList"] li::marker{display:none;content:none}',
  'ul[data-type="taskList"] li>label{flex-shrink:0;line-height:1.4;margin:0;padding:0}',
  'ul[data-type="taskList"] li>label input[type="checkbox"]{width:16px;height:16px;margin:2px 0 0;cursor:default;vertical-align:middle}',
  'ul[data-type="taskList"] li>div{flex:1;min-width:0}',
  'ul[data-type="taskList"] li>div>p{margin:0;line-height:1.6}',
].join('')

const shownTitle = (title) => (title ? String(title) : UNTITLED)

/**
 * The proposed name of an exported file: the title (or "Untitled") and the extension, cut to what
 * a file system holds. A "/" or a control character would make the dialog read a folder or a
 * broken name, so each becomes "-".
 */
export function exportFileName(title, extension) {
  return fitFileName(`${shownTitle(title).replace(/[/\u0000-\u001f\u007f-\u009f]/g, '-')}.${extension}`)
}

/**
 * The page's line for an export that could not be written to `path` (null when the dialog itself
 * failed): the file's name and the system's reason, as the host's error text carries it.
 */
export function exportFailureText(path, error) {
  const text = typeof error === 'string' ? error : String(error?.message ?? error ?? 'unknown error')
  const reason = text.includes(' with error: ') ? text.slice(text.lastIndexOf(' with error: ') + ' with error: '.length) : text
  const file = path ? String(path).split('/').pop() : 'the file'
  return `Could not save ${file}: ${reason}`
}

/** The save dialog's one filter for a proposed name: its extension, named in capitals. */
export function exportFilters(fileName) {
  const dot = fileName.lastIndexOf('.')
  const extension = (dot < 0 ? '' : fileName.slice(dot + 1)) || '*'
  return [{ name: extension.toUpperCase(), extensions: [extension] }]
}

/** The stand-alone HTML document of a note: its title as text, then its content as given. */
export function exportDocument(title, contentHtml) {
  const heading = escapeHtml(shownTitle(title))
  return (
    '<!DOCTYPE html><html><head><meta charset="utf-8">' +
    `<title>${heading}</title><style>${EXPORT_STYLE}</style></head><body><h1>${heading}</h1>` +
    `${contentHtml}</body></html>`
  )
}

/**
 * The HTML export of a note. Content can hold raw HTML that arrived through the Markdown view or
 * another device; the file is opened in a browser, so it goes through the one cleaning first.
 */
export const htmlExportText = (title, content) => exportDocument(title, cleanHtml(content))
