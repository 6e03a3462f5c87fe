// The settings page's state, made once per visit and handed to its sections, so that a message
// line or a typed field survives a switch of tabs and goes when the page is left.
import { inject, onBeforeUnmount, provide } from 'vue'
import { useSyncDriver } from '../../core/notes/useBackgroundSync.js'
import { createAccountState } from './accountState.js'
import { createBackupState } from './backupState.js'
import { createGeneralState } from './generalState.js'
import { createSpellingState } from './spellingState.js'

const SETTINGS_STATE = Symbol('settings state')

export const SETTINGS_TABS = Object.freeze([
  { id: 'general', label: 'General', icon: 'pi pi-cog' },
  { id: 'account', label: 'Account', icon: 'pi pi-user' },
  { id: 'plan', label: 'Plan & Data', icon: 'pi pi-box' },
  { id: 'danger', label: 'Danger Zone', icon: 'pi pi-exclamation-triangle' },
])

/**
 * Makes the page state over its collaborators (the auth store, the router, the API accessor and
 * the updater) and provides it to the sections.
 */
export function useSettingsState({ auth, router, useApi, updater }) {
  const general = createGeneralState({ auth, router, updater })
  const account = createAccountState({ auth, useApi })
  // An export holds the background sync off while it reads the whole account.
  const backup = createBackupState({ useApi, holdBackgroundSync: useSyncDriver().holdBackgroundSync })
  const spelling = createSpellingState()
  const settings = { general, account, backup, spelling }
  provide(SETTINGS_STATE, settings)
  onBeforeUnmount(() => {
    general.dispose()
    account.dispose()
  })
  return settings
}

export function injectSettingsState() {
  const settings = inject(SETTINGS_STATE, null)
  if (!settings) throw new Error('A settings section needs the settings page around it')
  return settings
}

/** The loads of a visit: the version, then the shortcut, then five side by side. */
export async function loadSettings({ general, account, spelling }) {
  await general.loadVersion()
  await general.loadShortcut()
  await Promise.all([
    general.loadStartup(),
    spelling.load(),
    account.loadInvitation(),
    account.loadPlan(),
    account.loadDevices(),
  ])
}
