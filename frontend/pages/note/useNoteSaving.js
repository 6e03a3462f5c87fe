// The note page's side of saving: the engine bound to the notes store, the save badge, Ctrl+S,
// and the moments the program may end (unmount, restart, the page going away).

import { computed, onBeforeUnmount, onMounted, ref, watch } from 'vue'
import { errorText } from '../../core/httpError.js'
import { ExitStage, keepOnExit } from '../../core/keepOnExit.js'
import { isNotKept } from '../../core/notes/storageRoom.js'
import { onPageStorageBack } from '../../core/pageStorage.js'
import { isKeptForNextSignIn } from '../../core/sessionEvents.js'
import { createAutosave } from './autosave.js'

export const SAVED_BADGE_MS = 1000

/**
 * `shownId()` is the note whose fields the page holds ('' while it loads); `fields()` answers
 * its title and content; `baseline()` the title and content that the page last took from the
 * service, which its edits started from; `onSaved(record, conflict)` hears the saves of that note
 * (`conflict`: null, or {userFields} after a conflict); `flushEdits()` makes
 * the editor raise a change it still holds back, before anything reads or sends the fields.
 */
export function useNoteSaving({ notes, shownId, fields, baseline = () => null, onSaved, flushEdits = () => {} }) {
  const tick = ref(0)
  const failure = ref('')
  const badge = ref(null)
  let badgeTimer = null

  const engine = createAutosave({
    // A first try of the shown note knows what its edits started from.
    update: (id, changed, options) => notes.updateNote(id, changed, { base: id === shownId() ? baseline() : null, ...options }),
    routeId: shownId,
    onSaved: (id, record, conflict) => {
      failure.value = ''
      if (id === shownId()) onSaved(record, conflict)
    },
    onFailed: (id, error) => {
      console.error('Saving the note failed:', error)
      // A change kept for a later session, or one nothing could keep, says so in its own words.
      failure.value = isKeptForNextSignIn(error) || isNotKept(error) ? error.message : `Failed to save: ${errorText(error, 'unknown error')}`
    },
    onChange: () => {
      tick.value += 1
    },
  })

  const saving = computed(() => {
    void tick.value
    return notes.saving || engine.busy()
  })

  watch(saving, (now) => {
    clearTimeout(badgeTimer)
    badgeTimer = null
    if (now) {
      badge.value = 'saving'
      return
    }
    if (badge.value !== 'saving') return
    if (failure.value) {
      badge.value = 'failed'
      return
    }
    badge.value = 'saved'
    badgeTimer = setTimeout(() => {
      badge.value = null
    }, SAVED_BADGE_MS)
  })

  const badgeView = computed(() => {
    if (badge.value === 'saving') return { text: 'Saving', icon: 'pi pi-spin pi-spinner', kind: 'saving' }
    if (badge.value === 'saved') return { text: 'Saved', icon: 'pi pi-check', kind: 'saved' }
    if (badge.value === 'failed') return { text: failure.value, icon: 'pi pi-exclamation-circle', kind: 'failed' }
    return null
  })

  /** True while the shown note has fields not yet stored, or a save of them on its way. */
  const holdsChanges = (id) => {
    flushEdits()
    void tick.value
    return engine.holdsChanges(id)
  }

  function flush() {
    flushEdits()
    return engine.flush()
  }

  function saveNow() {
    flushEdits()
    const id = shownId()
    if (!id) return Promise.resolve()
    return engine.saveNow(id, fields())
  }

  function onKeydown(event) {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || String(event.key).toLowerCase() !== 's') return
    event.preventDefault()
    void saveNow()
  }

  // Whatever has not reached the service when the page goes (Exit, reload) is stored as an
  // offline change; its own request may die with the page.
  function onPageHide() {
    flushEdits()
    for (const [id, unsent] of engine.takeUnsent()) {
      try {
        notes.keepUnsent(id, unsent)
      } catch (error) {
        console.error('Keeping the unsent note failed:', error)
      }
    }
  }

  // What the disk could not take is still held here: it is stored now, without a keystroke; and
  // once the service answers again it goes there, disk or no disk.
  const stopDiskBack = onPageStorageBack(() => void flush())
  const stopServiceBack = watch(
    () => notes.offline,
    (offline, wasOffline) => {
      if (wasOffline && !offline) void flush()
    },
  )
  const stopRestartFlush = keepOnExit(ExitStage.pages, { restart: flush })
  const stopPageHide = keepOnExit(ExitStage.pages, { pageHide: onPageHide })
  onMounted(() => document.addEventListener('keydown', onKeydown))
  onBeforeUnmount(() => {
    document.removeEventListener('keydown', onKeydown)
    stopRestartFlush()
    stopDiskBack()
    stopServiceBack()
    clearTimeout(badgeTimer)
    engine.dispose()
    // Until the flushed saves are through, the page going away still keeps them.
    void flush().finally(stopPageHide)
  })

  return {
    badge: badgeView,
    schedule: (id, changed) => engine.schedule(id, changed),
    flush,
    saveNow,
    send: (id, changed) => engine.saveNow(id, changed),
    holdsChanges,
    rename: (from, to) => engine.rename(from, to),
  }
}
