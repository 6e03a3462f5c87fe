// Placeholder of the update composable: the check and the dismissal only, until the updater's
// own module replaces it.
import { ref } from 'vue'
import { invoke } from './nativeBridge.js'
import { StorageKeys, readText, removeKey, writeText } from './storage.js'

export const APP_VERSION = '0.1.9'

const updateAvailable = ref(false)
const latestVersion = ref('')
const dismissed = ref(false)
const downloading = ref(false)
const downloadProgress = ref(0)
const installing = ref(false)

/** Asks the host for a newer release; resolves to "available", "none" or "failed", never raises. */
async function checkForUpdate() {
  console.log(`[updater] Checking for updates... current version: ${APP_VERSION}`)
  let update
  try {
    update = await invoke('plugin:updater|check', {})
  } catch (error) {
    console.warn('[updater] Update check failed:', error)
    return 'failed'
  }
  if (!update) {
    console.log('[updater] No update available')
    updateAvailable.value = false
    return 'none'
  }
  console.log(`[updater] Update available: ${update.version}`)
  latestVersion.value = update.version
  updateAvailable.value = true
  if (readText(StorageKeys.updateDismissedVersion) === update.version) dismissed.value = true
  return 'available'
}

function dismiss() {
  dismissed.value = true
  if (latestVersion.value) writeText(StorageKeys.updateDismissedVersion, latestVersion.value)
}

function undismiss() {
  dismissed.value = false
  removeKey(StorageKeys.updateDismissedVersion)
}

async function downloadAndInstall() {
  // Installing is the updater module's; this placeholder only checks.
}

export function useUpdater() {
  return {
    APP_VERSION,
    updateAvailable,
    latestVersion,
    dismissed,
    downloading,
    downloadProgress,
    installing,
    downloaded: ref(false),
    checkForUpdate,
    downloadAndInstall,
    dismiss,
    undismiss,
  }
}
