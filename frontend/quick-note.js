// The script of quick-note.html, the stand-alone page that the quick-note window loads. It does
// not load the main application: it reads the session the main window stored, files the note in
// the Inbox with three requests of its own and asks the main window to sync. The route variant
// inside the app is pages/quickNote/.
import { paths } from './core/endpoints.js'
import { classifyFailure } from './core/notes/offlineQueue.js'
import { keepQuickNoteOffline } from './core/notes/offlineQuickNote.js'
import { hasNativeBridge, invoke } from './core/nativeBridge.js'
import { contentFromText, formatTitle } from './core/quickNoteContent.js'
import { clearDraft, keepDraft, readDraft, touchesDraft } from './core/quickNoteDraft.js'
import { recordReply } from './core/replyShapes.js'
import { getServerBase } from './core/serverBase.js'
import { ASSERTIVE, POLITE, announce, liveRegion } from './pages/announce.js'
import { StorageKeys, readText } from './core/storage.js'
import { authRequest, bearerHeaders, tokenForService } from './core/transport.js'
import { installZoomKeys } from './core/zoomKeys.js'

const input = document.getElementById('noteContent')
const errorLine = document.getElementById('errorMsg')
const saveButton = document.getElementById('btnSave')
const toast = document.getElementById('savedToast')
const CLOSE_DELAY_MS = 600

for (const [line, urgency] of [[errorLine, ASSERTIVE], [toast, POLITE]])
  for (const [name, setting] of Object.entries(liveRegion(urgency))) line.setAttribute(name, setting)

let saving = false
// Typed into since the page loaded: from then on the text area is the draft, not a copy of it.
let typed = false
// A note filed whose text was not saved: the next save gives it the text instead of filing
// another.
let filed = null

// Only the service that issued the stored session sees its token.
function getAccessToken() {
  return tokenForService(readText(StorageKeys.accessToken), readText(StorageKeys.sessionServer), getServerBase()) ?? ''
}

function getHeaders() {
  return { 'Content-Type': 'application/json', ...bearerHeaders(getAccessToken()) }
}

// No time limit and no refresh: the main window's session store renews the tokens.
const send = (method, path, body) => authRequest(path, { method, headers: getHeaders(), body }, 0, getServerBase())

const apiGet = (path) => send('GET', path)
const apiPost = (path, body) => send('POST', path, body)
const apiPut = (path, body) => send('PUT', path, body)

async function closeWindow() {
  if (hasNativeBridge()) {
    try {
      await invoke('plugin:window|close')
      return
    } catch {
      // fall through to the page's own close
    }
  }
  try {
    window.close()
  } catch {
    // nothing more to try
  }
}

/**
 * Keeps the note here when the service could not be reached, for the main window to send: null
 * once it is kept, else the text the error line shows.
 */
async function keptOffline(error, text) {
  const kind = classifyFailure(error)
  if (kind !== 'unreachable' && kind !== 'transient') return `Failed to save: ${error?.message || 'Unknown error'}`
  try {
    await keepQuickNoteOffline({ title: formatTitle(new Date()), content: contentFromText(text), filed })
    filed = null
    return null
  } catch (failure) {
    console.error('Keeping the quick note offline failed:', failure)
    return failure.notKept ? failure.message : `Failed to save: ${error?.message || 'Unknown error'}`
  }
}

async function saveNote() {
  const text = input.value.trim()
  if (!text || saving) return
  saving = true
  saveButton.disabled = true
  saveButton.textContent = 'Saving...'
  errorLine.hidden = true
  try {
    // Without the Inbox's id the note would land at the top level, and without its own id the
    // content would go nowhere.
    if (!filed) {
      const inbox = recordReply(await apiGet(paths.inbox))
      filed = recordReply(await apiPost(paths.notes, { title: formatTitle(new Date()), type: 'note', parent_id: inbox.id }))
    }
    await apiPut(paths.note(filed.id), { content: contentFromText(text) })
    filed = null
    clearDraft()
  } catch (error) {
    console.error('Save failed:', error)
    const failure = await keptOffline(error, text)
    if (failure !== null) {
      errorLine.textContent = failure
      errorLine.hidden = false
      announce(errorLine.textContent, ASSERTIVE)
      saving = false
      saveButton.disabled = false
      saveButton.textContent = 'Save'
      return
    }
  }
  if (hasNativeBridge()) {
    // The main window lists the note once it has synced (and sends one kept offline once the
    // service answers); a failed emit only delays that.
    await invoke('plugin:event|emit', { event: 'tray-sync', payload: {} }).catch(() => {})
  }
  toast.classList.add('visible')
  announce('Saved to Inbox', POLITE)
  input.value = ''
  setTimeout(closeWindow, CLOSE_DELAY_MS)
}

document.addEventListener('keydown', (event) => {
  if (event.key === 'Escape') {
    event.preventDefault()
    closeWindow()
  } else if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
    event.preventDefault()
    saveNote()
  }
})
// The program brings the open window forward (the shortcut, the tray's "New Note") for typing:
// the caret goes back to the text area, where it was, before the keys typed next arrive, also
// where the focus was left on a button or the blank footer.
window.addEventListener('bringforward', () => input.focus())
installZoomKeys()
saveButton.addEventListener('click', saveNote)
document.getElementById('btnCancel').addEventListener('click', closeWindow)

// The draft shows selected, so that typing replaces it and an arrow key goes on with it.
function showDraft() {
  input.value = readDraft()
  input.select()
}
input.addEventListener('input', () => {
  typed = true
  keepDraft(input.value)
})
// The page waits prepared for the next opening: a draft kept meanwhile in the other quick-note
// page, or dropped at sign-out, shows here too until this page is typed into.
window.addEventListener('storage', (event) => {
  if (!typed && touchesDraft(event.key)) showDraft()
})
input.focus()
showDraft()
