// The stand-alone quick-note page of the quick-note window. It does not load the main
// application: it reads the session the main window stored, files the note in the Inbox
// with three requests of its own and asks the main window to sync.
import { DEFAULT_SERVER_URL } from './core/config.js'
import { hasNativeBridge, invoke } from './core/nativeBridge.js'
import { contentFromText, formatTitle } from './core/quickNoteContent.js'
import { StorageKeys, readText } from './core/storage.js'

const input = document.getElementById('noteContent')
const errorLine = document.getElementById('errorMsg')
const saveButton = document.getElementById('btnSave')
const toast = document.getElementById('savedToast')
const CLOSE_DELAY_MS = 600

let saving = false

function getServerBase() {
  return readText(StorageKeys.serverUrl) || DEFAULT_SERVER_URL
}

function getAccessToken() {
  return readText(StorageKeys.accessToken) ?? ''
}

function getHeaders() {
  const headers = { 'Content-Type': 'application/json' }
  const token = getAccessToken()
  if (token) headers.Authorization = `Bearer ${token}`
  return headers
}

async function request(method, path, body) {
  const res = await fetch(getServerBase() + path, {
    method,
    headers: getHeaders(),
    body: body === undefined ? undefined : JSON.stringify(body),
  })
  if (!res.ok) throw new Error(`HTTP ${res.status}`)
  return res
}

async function parsedText(res) {
  const text = await res.text()
  return text ? JSON.parse(text) : {}
}

async function apiGet(path) {
  return (await request('GET', path)).json()
}

async function apiPost(path, body) {
  return parsedText(await request('POST', path, body))
}

async function apiPut(path, body) {
  return parsedText(await request('PUT', path, body))
}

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

async function saveNote() {
  const text = input.value.trim()
  if (!text || saving) return
  saving = true
  saveButton.disabled = true
  saveButton.textContent = 'Saving...'
  errorLine.hidden = true
  try {
    const inbox = await apiGet('/api/notes/inbox')
    const note = await apiPost('/api/notes', { title: formatTitle(new Date()), type: 'note', parent_id: inbox.id })
    await apiPut(`/api/notes/${encodeURIComponent(note.id)}`, { content: contentFromText(text) })
  } catch (error) {
    console.error('Save failed:', error)
    errorLine.textContent = `Failed to save: ${error?.message || 'Unknown error'}`
    errorLine.hidden = false
    saving = false
    saveButton.disabled = false
    saveButton.textContent = 'Save'
    return
  }
  if (hasNativeBridge()) {
    // The main window lists the note once it has synced; a failed emit only delays that.
    await invoke('plugin:event|emit', { event: 'tray-sync', payload: {} }).catch(() => {})
  }
  toast.classList.add('visible')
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
saveButton.addEventListener('click', saveNote)
document.getElementById('btnCancel').addEventListener('click', closeWindow)
input.focus()
