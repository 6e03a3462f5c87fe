// The program's self-update as the layout and the settings page share it: one check result and
// one download for the whole page, and a `downloaded` flag per user of the composable.

import { ref } from 'vue'
import { APP_VERSION } from './config.js'
import { createChannel, invoke } from './nativeBridge.js'
import { restartApp } from './restart.js'
import { readText, removeKey, StorageKeys, writeText } from './storage.js'

const updateAvailable = ref(false)
const latestVersion = ref('')
const dismissed = ref(false)
const downloading = ref(false)
const downloadProgress = ref(0)
const installing = ref(false)
// The release the last successful check found: {rid, version, ...} as the host answered it.
let update = null

/** Per cent of `received` out of `total`, never past 100 (a server may send more than it said). */
export function progressPercent(received, total) {
  return Math.min(100, Math.round((received / total) * 100))
}

async function checkForUpdate() {
  console.log('[updater] Checking for updates... current version: ' + APP_VERSION)
  let found
  try {
    found = await invoke('plugin:updater|check')
  } catch (error) {
    console.warn('[updater] Update check failed:', error)
    return 'failed'
  }
  if (!found) {
    console.log('[updater] No update available')
    updateAvailable.value = false
    return 'none'
  }
  console.log('[updater] Update available: ' + found.version)
  update = found
  const stored = readText(StorageKeys.updateDismissedVersion)
  // A dismissal belongs to one version: a newer release shows its banner again.
  if (found.version !== latestVersion.value) dismissed.value = stored === found.version
  else if (stored === found.version) dismissed.value = true
  latestVersion.value = found.version
  updateAvailable.value = true
  return 'available'
}

function dismiss() {
  dismissed.value = true
  if (latestVersion.value !== '') writeText(StorageKeys.updateDismissedVersion, latestVersion.value)
}

function undismiss() {
  dismissed.value = false
  removeKey(StorageKeys.updateDismissedVersion)
}

function onProgress(progress, message) {
  if (!message || typeof message !== 'object') return
  const data = message.data ?? {}
  if (message.event === 'Started') {
    if (data.contentLength) progress.total = data.contentLength
  } else if (message.event === 'Progress') {
    progress.received += data.chunkLength ?? 0
    if (progress.total > 0) downloadProgress.value = progressPercent(progress.received, progress.total)
  } else if (message.event === 'Finished') {
    downloadProgress.value = 100
  }
}

/** The composable: shared flags, this instance's `downloaded`, and the four actions (none raises). */
export function useUpdater() {
  const downloaded = ref(false)

  async function downloadAndInstall() {
    // One install at a time: the banner shows progress, not the button, while one runs.
    if (!update || downloading.value) return
    downloading.value = true
    downloadProgress.value = 0
    const progress = { total: 0, received: 0 }
    const channel = createChannel((message) => onProgress(progress, message))
    try {
      await invoke('plugin:updater|download_and_install', { onEvent: channel, rid: update.rid })
    } catch (error) {
      console.error('Update failed:', error)
      downloading.value = false
      return
    } finally {
      channel.close()
    }
    downloading.value = false
    downloaded.value = true
    installing.value = true
    try {
      await restartApp()
    } catch (error) {
      installing.value = false
      console.error('Auto-relaunch failed, user needs to restart manually:', error)
    }
  }

  return {
    APP_VERSION,
    updateAvailable,
    latestVersion,
    dismissed,
    downloading,
    downloadProgress,
    installing,
    downloaded,
    checkForUpdate,
    downloadAndInstall,
    dismiss,
    undismiss,
  }
}
