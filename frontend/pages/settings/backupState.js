// State and actions of the Data & Backup section: they belong to the page, so an export or an
// import that runs on survives a switch of tabs.
import { reactive } from 'vue'
import {
  BACKUP_FILTERS,
  EXPORT_FALLBACK,
  IMPORT_FALLBACK,
  backupFileName,
  backupText,
  exportLine,
  importLine,
  parseBackup,
  restoreBackup,
} from '../../core/backup.js'
import { errorText } from '../../core/httpError.js'
import { invoke } from '../../core/nativeBridge.js'
import { errorLine, successLine } from './messageLine.js'

// The host hands a file's text over; bytes, should a host send them, are read as UTF-8.
function asText(answer) {
  if (typeof answer === 'string') return answer
  if (Array.isArray(answer) || answer instanceof ArrayBuffer || ArrayBuffer.isView(answer)) {
    return new TextDecoder('utf-8').decode(answer instanceof ArrayBuffer || ArrayBuffer.isView(answer) ? answer : new Uint8Array(answer))
  }
  throw new Error('The backup file could not be read')
}

// A failed export or import shows the failure's own text, never the service's "error" text.
const failureLine = (error, fallback) => errorLine(errorText(error, fallback, { serviceText: false }))

export function createBackupState({ useApi, holdBackgroundSync, now = () => new Date() }) {
  const state = reactive({ exporting: false, importing: false, message: null, progress: '' })

  async function exportAll() {
    state.message = null
    state.exporting = true
    const releaseSync = holdBackgroundSync()
    try {
      const { text, count, missed } = await backupText(useApi(), now)
      const path = await invoke('plugin:dialog|save', {
        options: { defaultPath: backupFileName(now()), filters: BACKUP_FILTERS },
      })
      if (!path) return
      await invoke('plugin:fs|write_text_file', { path, contents: text })
      if (missed.length > 0) {
        console.error('Backup: written from the note list, full records not fetched:', missed)
        state.message = errorLine(exportLine(count, missed.length))
      } else {
        state.message = successLine(exportLine(count, 0))
      }
    } catch (error) {
      console.error('Backup failed:', error)
      state.message = failureLine(error, EXPORT_FALLBACK)
    } finally {
      releaseSync()
      state.exporting = false
    }
  }

  async function importBackup() {
    let path
    try {
      path = await invoke('plugin:dialog|open', { options: { filters: BACKUP_FILTERS, multiple: false } })
    } catch (error) {
      console.error('Restore failed:', error)
      state.message = failureLine(error, IMPORT_FALLBACK)
      return
    }
    if (!path) return
    state.importing = true
    state.message = null
    state.progress = 'Reading backup file...'
    try {
      const parsed = parseBackup(asText(await invoke('plugin:fs|read_text_file', { path })))
      const { restored, failed } = await restoreBackup(useApi(), parsed, {
        progress: (text) => {
          state.progress = text
        },
        report: (what, title, error) => console.error(`Restore: ${what} "${title}" failed:`, error),
      })
      state.message = failed > 0 ? errorLine(importLine(restored, failed)) : successLine(importLine(restored, 0))
    } catch (error) {
      console.error('Restore failed:', error)
      state.message = failureLine(error, IMPORT_FALLBACK)
    } finally {
      state.progress = ''
      state.importing = false
    }
  }

  return { state, exportAll, importBackup }
}
