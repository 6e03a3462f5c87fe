// State and actions of the General tab and the footer: the service address, the quick-note
// shortcut, the start at logon, the program's version and the update check.
import { reactive, unref } from 'vue'
import { errorText } from '../../core/httpError.js'
import { announce } from '../announce.js'
import { invoke } from '../../core/nativeBridge.js'
import { getServerBase } from '../../core/serverBase.js'
import { DEFAULT_SHORTCUT, recordKeyPress, recordingEnd } from './shortcutRecording.js'
import { StorageKeys, writeText } from '../../core/storage.js'
import { errorLine, successLine } from './messageLine.js'
import { LICENSES_PATH, readOwnTextFile } from './ownFile.js'

// Leaving the field ends a recording this much later, so that a click back into it wins.
export const RECORDING_END_DELAY_MS = 150

// A rejected host call shows its message, else the rejection value itself (the host's commands
// reject with a plain text).
export const hostText = (error) => errorText(error, String(error), { serviceText: false })

function originOf(address) {
  try {
    return new URL(address).origin
  } catch {
    return address
  }
}

/** An http or https address's origin; null for anything else (its origin would be "null"). */
function httpOrigin(text) {
  let url
  try {
    url = new URL(text)
  } catch {
    return null
  }
  return url.protocol === 'http:' || url.protocol === 'https:' ? url.origin : null
}

export function createGeneralState({ auth, router, updater }) {
  const serverBase = getServerBase()
  const state = reactive({
    version: '',
    server: { current: serverBase, field: serverBase, message: null },
    // `inactive`: why the host could not register the shown shortcut; null while it is registered.
    // `desktopTrigger`: what the desktop reports in force while it holds the shortcut (a Wayland
    // session); `command`: what to bind in the desktop's settings where it lets no program set one.
    shortcut: {
      value: DEFAULT_SHORTCUT,
      recording: false,
      liveText: '',
      message: null,
      inactive: null,
      desktopTrigger: null,
      command: null,
    },
    startup: { autostart: false, startMinimized: false, message: null },
    update: { checking: false, result: null, version: '' },
    licences: { open: false, loading: false, failed: false, text: '' },
  })
  const { server, shortcut, startup, update, licences } = state
  let recordingEndTimer = null

  async function loadVersion() {
    try {
      const version = await invoke('plugin:app|version')
      state.version = typeof version === 'string' ? version : ''
    } catch {
      state.version = ''
    }
  }

  async function loadShortcut() {
    try {
      const current = await invoke('get_quick_note_shortcut')
      if (typeof current === 'string' && current !== '') shortcut.value = current
    } catch {
      // The default stays shown.
    }
    await loadShortcutStatus()
  }

  async function loadShortcutStatus() {
    try {
      const status = await invoke('get_quick_note_shortcut_status')
      shortcut.inactive = status?.active === false ? String(status.error) : null
      shortcut.desktopTrigger = typeof status?.desktopTrigger === 'string' ? status.desktopTrigger : null
      shortcut.command = typeof status?.command === 'string' ? status.command : null
    } catch {
      // A host that cannot say leaves nothing shown.
      shortcut.inactive = null
      shortcut.desktopTrigger = null
      shortcut.command = null
    }
  }

  async function loadStartup() {
    try {
      startup.autostart = (await invoke('plugin:autostart|is_enabled')) === true
      startup.startMinimized = (await invoke('get_start_minimized')) === true
    } catch {
      // What was not read stays off.
    }
  }

  function saveServer() {
    server.message = null
    const origin = httpOrigin(server.field)
    if (!origin) {
      server.message = errorLine('Invalid URL format')
      return
    }
    if (origin !== originOf(server.current)) {
      // The tokens were issued by the current service; kept, the next request would carry them
      // (and after its 401 the refresh token) to whatever host was typed.
      auth.clearAuth()
      writeText(StorageKeys.serverUrl, origin)
      void router.push('/login')
      return
    }
    writeText(StorageKeys.serverUrl, origin)
    server.current = origin
    server.message = successLine('Server URL updated. Restart the app to apply.')
  }

  function startRecording() {
    clearTimeout(recordingEndTimer)
    recordingEndTimer = null
    // A click back into the field while recording goes on says nothing again.
    if (!shortcut.recording) announce('Recording: press the keys')
    shortcut.recording = true
    shortcut.liveText = ''
    shortcut.message = null
  }

  async function applyShortcut(text) {
    try {
      await invoke('set_quick_note_shortcut', { shortcut: text })
      shortcut.value = text
      shortcut.message = successLine(`Shortcut updated to ${text}`)
    } catch (error) {
      shortcut.message = errorLine(`Failed to register shortcut: ${hostText(error)}`)
    }
    await loadShortcutStatus()
  }

  function endRecording() {
    shortcut.recording = false
    shortcut.liveText = ''
  }

  function onShortcutKey(event) {
    if (!shortcut.recording) {
      // Tab and Shift+Tab move on as anywhere else; Enter and Space start recording as a click does.
      if (event.key !== 'Enter' && event.key !== ' ') return
      event.preventDefault()
      startRecording()
      return
    }
    // A combination being recorded is not one of the window's own shortcuts (Ctrl+K, Ctrl+N).
    event.stopPropagation()
    const end = recordingEnd(event)
    if (end) {
      // Tab goes on to its default, the next control.
      if (end === 'cancel') {
        event.preventDefault()
        announce(`Recording cancelled; the shortcut stays ${shortcut.value}`)
      }
      endRecording()
      return
    }
    event.preventDefault()
    const press = recordKeyPress(event)
    if (press.kind === 'modifier') shortcut.liveText = press.liveText
    if (press.kind !== 'shortcut') return
    endRecording()
    void applyShortcut(press.text)
  }

  function onShortcutBlur() {
    clearTimeout(recordingEndTimer)
    recordingEndTimer = setTimeout(() => {
      recordingEndTimer = null
      endRecording()
    }, RECORDING_END_DELAY_MS)
  }

  async function resetShortcut() {
    shortcut.message = null
    try {
      await invoke('set_quick_note_shortcut', { shortcut: DEFAULT_SHORTCUT })
      shortcut.value = DEFAULT_SHORTCUT
      shortcut.message = successLine(`Shortcut reset to ${DEFAULT_SHORTCUT}`)
    } catch (error) {
      shortcut.message = errorLine(`Failed to reset shortcut: ${hostText(error)}`)
    }
    await loadShortcutStatus()
  }

  async function changeAutostart(enabled) {
    startup.autostart = enabled
    startup.message = null
    try {
      await invoke(enabled ? 'plugin:autostart|enable' : 'plugin:autostart|disable')
    } catch (error) {
      startup.autostart = !enabled
      startup.message = errorLine(`Failed to update: ${hostText(error)}`)
      return
    }
    if (enabled) {
      startup.message = successLine('Velnor will start automatically on login')
      return
    }
    const wasMinimized = startup.startMinimized
    startup.startMinimized = false
    try {
      await invoke('set_start_minimized', { enabled: false })
      startup.message = successLine('Automatic startup disabled')
    } catch (error) {
      // The logon start is off by now: the switch keeps showing that. The host kept the flag it
      // had, which a logon start switched on again would use, so the page keeps it too.
      startup.startMinimized = wasMinimized
      startup.message = errorLine(`Failed to update: ${hostText(error)}`)
    }
  }

  async function changeStartMinimized(enabled) {
    startup.startMinimized = enabled
    startup.message = null
    try {
      await invoke('set_start_minimized', { enabled })
      startup.message = successLine(
        enabled ? 'Velnor will start minimized to system tray' : 'Velnor will show the window on startup',
      )
    } catch (error) {
      startup.startMinimized = !enabled
      startup.message = errorLine(`Failed to update: ${hostText(error)}`)
    }
  }

  async function checkForUpdate() {
    if (update.checking) return
    update.checking = true
    update.result = null
    let outcome = 'failed'
    try {
      updater.undismiss()
      outcome = await updater.checkForUpdate()
    } catch {
      outcome = 'failed'
    }
    // A failed check says nothing about being up to date; a release found earlier still stands.
    if (unref(updater.updateAvailable)) {
      update.result = 'available'
      update.version = unref(updater.latestVersion)
    } else {
      update.result = outcome === 'failed' ? 'failed' : 'latest'
    }
    update.checking = false
  }

  /** Shows the licence notices in the page, read once per visit. */
  async function openLicences() {
    licences.open = true
    if (licences.text || licences.loading) return
    licences.loading = true
    licences.failed = false
    try {
      licences.text = await readOwnTextFile(LICENSES_PATH)
    } catch (error) {
      console.error('Licence notices could not be read:', error)
      licences.failed = true
    } finally {
      licences.loading = false
    }
  }

  function dispose() {
    clearTimeout(recordingEndTimer)
    recordingEndTimer = null
  }

  return {
    state,
    loadVersion,
    loadShortcut,
    loadStartup,
    saveServer,
    startRecording,
    onShortcutKey,
    onShortcutBlur,
    resetShortcut,
    changeAutostart,
    changeStartMinimized,
    checkForUpdate,
    openLicences,
    dispose,
  }
}
