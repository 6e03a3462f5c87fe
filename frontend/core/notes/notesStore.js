import { defineStore } from 'pinia'
import { computed, ref, toRaw } from 'vue'
import { systemClock } from '../clock.js'
import { createCoalescedWrite } from '../coalescedWrite.js'
import { notesEndpoints } from '../endpoints.js'
import { onBeforeRestart } from '../restart.js'
import { onSessionCleared, sessionGeneration } from '../sessionEvents.js'
import { trackedPlainList } from '../plainList.js'
import { onCacheOwnerChange } from './accountScope.js'
import { probeHealth } from './healthProbe.js'
import { createLocalState } from './localState.js'
import { adoptRecord, listAsOfNow, withLocalState } from './noteAdoption.js'
import { cachedListReadAsStored, createNoteCache, forgetIdMappings, onCachedListWrittenElsewhere, readIdMap, readQueue } from './noteCache.js'
import { noteChanges } from './noteChanges.js'
import { isOlderRevision, isTemporaryId, newerCopy } from './noteRecords.js'
import { classifyFailure, hasEntryFor } from './offlineQueue.js'
import { createOfflineReplay } from './offlineReplay.js'
import { replayPort } from './replayPort.js'

export { NOT_ON_SERVICE_YET } from './localState.js'

const sameRecords = (a, b) => a.length === b.length && a.every((record, i) => record === b[i])

// The store's definition, remembered by `createNotesStore` for its accessor `useNotesStore`.
// Everything the store holds lives in the store and in what `createNotesStore` makes for it.
let defineNotesStore = null

/**
 * Defines the notes store "notes" over the API accessor and the server-base function;
 * `notifySync(name)` hears when it goes offline, when its probe stops or reaches the service, and
 * when a change is queued while the service answers (the page's sync driver acts on these);
 * `notifyNoteIdReplaced(temporaryId, serviceId)` hears whenever the replay gives a local note its
 * service id. `clock` tells when a list read first names a note; the system's unless handed in.
 */
export function createNotesStore({ useApi, getServerBase, notifySync = () => {}, notifyNoteIdReplaced = () => {}, clock = systemClock }) {
  let local = createLocalState()
  // Made before anything that reads the caches hears of a change of account, so that the copies
  // waiting for the previous account are gone by then.
  const cache = createNoteCache()
  const { readCachedList, readCachedNote, writeCachedNote, writeCachedNoteSoon } = cache
  const replay = createOfflineReplay()
  // A probe still on its way when the probing stops no longer counts.
  let probeGeneration = 0
  // The records of the list as last stored, so that a list answer that changes nothing writes
  // no copy of the whole list again. Any record replaced, added or removed since, a change
  // waiting to be written, the other window writing the list, the caches changing hands, or the
  // list given up for room make the next answer write it.
  let storedRecords = null
  // The plain array: serialising through the reactive proxy costs far more with a long list.
  // Once the list is stored, its stale temporary entries are gone and their mappings can go.
  const listWrite = createCoalescedWrite(() => {
    const mapped = Object.keys(readIdMap())
    const list = toRaw(useStore().notes)
    const stored = cache.writeCachedList(list)
    storedRecords = stored ? [...list] : null
    if (stored) forgetIdMappings(mapped)
  })
  onCachedListWrittenElsewhere(() => (storedRecords = null))
  onBeforeRestart(listWrite.flush)

  const useStore = defineStore('notes', () => {
    const notes = ref(readCachedList())
    // An empty list may be no stored list at all: the first answer then stores one.
    storedRecords = notes.value.length > 0 && cachedListReadAsStored() ? [...toRaw(notes.value)] : null
    const currentNote = ref(null)
    const noteTree = ref([])
    const listLoading = ref(false)
    const loading = ref(false)
    const saving = ref(false)
    const offline = ref(false)
    const reconnecting = ref(false)
    const reconnected = ref(false)

    /**
     * The notes whose queued change the service refused for good, each with its `syncError`.
     * Scanned as plain records: a refusal always puts a new record in the list.
     */
    const refusedNotes = computed(() => trackedPlainList(notes.value).filter((note) => note.syncError))

    const endpoints = () => notesEndpoints(useApi())
    // Searched in the plain array: going through the reactive proxy is slow for a long list.
    const listIndex = (id) => toRaw(notes.value).findIndex((note) => note.id === id)
    function listEntry(id) {
      const index = listIndex(id)
      return index >= 0 ? notes.value[index] : null
    }
    /** The newest local copy of a note: its cached copy, or the list entry when that is newer. */
    const localCopy = (id) => newerCopy(readCachedNote(id), listEntry(id))
    function baseRecord(id) {
      if (currentNote.value?.id === id) return currentNote.value
      return listEntry(id) ?? readCachedNote(id)
    }
    function replaceEntry(record, { append = false } = {}) {
      const index = listIndex(record.id)
      if (index >= 0) notes.value[index] = record
      else if (append) notes.value.push(record)
    }
    /** Rewrites the cached list shortly after the latest change (the whole list is large). */
    function writeList() {
      storedRecords = null
      listWrite.schedule()
    }
    const isQueued = (id) => hasPendingMutation(id)
    const adopt = (record, held = baseRecord(record?.id)) => adoptRecord(record, held, { local, isQueued, copyOf: localCopy })

    function goOffline() {
      offline.value = true
      notifySync('offline')
    }

    /** Marks the store offline when the failure means the service could not be reached. */
    function noteFailure(error) {
      if (classifyFailure(error) === 'unreachable') goOffline()
    }

    async function fetchNotes(parentId, search) {
      const generation = sessionGeneration()
      if (notes.value.length === 0) listLoading.value = true
      try {
        // A replay on its way first, so that the list already names the notes it creates.
        await replay.running()?.catch(() => {})
        const heldAtRequest = new Set(toRaw(notes.value).map((note) => note.id))
        const answer = await endpoints().list({ parentId, search })
        if (generation !== sessionGeneration()) return false
        const current = toRaw(notes.value)
        const list = listAsOfNow(answer, heldAtRequest, current)
        const queue = readQueue()
        local.noteListed(list, new Set(current.map((note) => note.id)), queue, clock.now())
        const listed = withLocalState(list, current, queue, { local, copyOf: localCopy })
        offline.value = false
        // An answer that changes nothing keeps the list, its rows and its stored copy as they are.
        if (storedRecords && sameRecords(listed, current) && sameRecords(current, storedRecords) && cache.listStored()) return true
        notes.value = listed
        writeList()
        return true
      } catch (error) {
        if (generation !== sessionGeneration()) return false
        if (notes.value.length === 0) notes.value = readCachedList()
        noteFailure(error)
        return false
      } finally {
        listLoading.value = false
      }
    }

    /** Reads a note as the open one; answers the service's record, or null when it was not read. */
    async function fetchNote(id) {
      const generation = sessionGeneration()
      const target = local.resolve(id)
      local.latestFetchTarget = target
      const stillAsked = () => local.latestFetchTarget === local.resolve(target)
      loading.value = true
      try {
        if (isTemporaryId(target)) {
          currentNote.value = localCopy(target)
          return null
        }
        try {
          const fetched = await endpoints().get(target)
          if (generation !== sessionGeneration()) return null
          const record = adopt(fetched)
          if (stillAsked()) currentNote.value = record
          offline.value = false
          // Off the way to the note's first paint; nothing typed waits for it.
          writeCachedNoteSoon(target, record)
          return record
        } catch (error) {
          if (generation !== sessionGeneration()) return null
          if (stillAsked()) currentNote.value = readCachedNote(target) ?? listEntry(target) ?? null
          noteFailure(error)
          return null
        }
      } finally {
        loading.value = false
      }
    }

    /**
     * A note that is not open, read again after a conflict; `currentNote` stays as it is. Answers
     * the service's record, or null when it was not read.
     */
    async function refreshEntry(id) {
      const generation = sessionGeneration()
      try {
        const fetched = await endpoints().get(id)
        if (generation !== sessionGeneration()) return null
        const record = adopt(fetched)
        replaceEntry(record)
        writeCachedNote(id, record)
        writeList()
        return record
      } catch (error) {
        if (generation === sessionGeneration()) noteFailure(error)
        return null
      }
    }

    /**
     * The notes that conflicts kept the service's text in, each {id, title, noteId} (`noteId`: the
     * note it was kept from), named in one message until it is dismissed.
     */
    const conflictCopies = ref([])
    function announceConflictCopies(copies) {
      const shown = conflictCopies.value.filter((held) => !copies.some((copy) => copy.id === held.id))
      if (copies.length > 0) conflictCopies.value = [...shown, ...copies.map(({ id, title, noteId }) => ({ id, title, noteId }))]
    }
    // A copy made offline, and the note it was kept from, go on under their service ids.
    function renameInConflictCopies(temporaryId, serviceId) {
      const renamed = (id) => (id === temporaryId ? serviceId : id)
      if (!conflictCopies.value.some((copy) => copy.id === temporaryId || copy.noteId === temporaryId)) return
      conflictCopies.value = conflictCopies.value.map((copy) => ({ ...copy, id: renamed(copy.id), noteId: renamed(copy.noteId) }))
    }
    function dismissConflictCopies() {
      conflictCopies.value = []
    }

    async function ensureInbox() {
      const known = notes.value.find((note) => note.is_default && note.type === 'folder')
      if (known) return known
      const generation = sessionGeneration()
      const inbox = await endpoints().inbox()
      if (generation === sessionGeneration() && listIndex(inbox.id) < 0) notes.value.push(inbox)
      return inbox
    }

    /** Shows a title being typed in the list and the open note, with no request. */
    function showTitle(id, title) {
      const target = local.resolve(id)
      const entry = listEntry(target)
      if (entry) entry.title = title
      if (currentNote.value?.id === target) currentNote.value.title = title
    }

    async function deleteFolder(id) {
      const target = local.serviceId(id)
      const generation = sessionGeneration()
      await endpoints().remove(target)
      if (generation !== sessionGeneration()) return
      const gone = (note) => note.id === target || note.parent_id === target
      if (currentNote.value && gone(currentNote.value)) currentNote.value = null
      notes.value = notes.value.filter((note) => !gone(note))
    }

    async function moveNote(id, parentId) {
      const target = local.serviceId(id)
      const parent = parentId ? local.serviceId(parentId) : null
      const generation = sessionGeneration()
      const moved = await endpoints().move(target, parent)
      if (generation === sessionGeneration()) replaceEntry(adopt(moved))
      return moved
    }

    async function fetchTree(id) {
      const generation = sessionGeneration()
      const tree = await endpoints().tree(local.serviceId(id))
      if (generation !== sessionGeneration()) return
      // A late answer older than the tree held for the same note is ignored.
      if (tree?.id && tree.id === noteTree.value?.id && isOlderRevision(tree, noteTree.value)) return
      noteTree.value = tree
    }

    async function togglePublic(id, isPublic, password) {
      const target = local.serviceId(id)
      const body = { is_public: isPublic }
      if (password) body.share_password = password
      const generation = sessionGeneration()
      const shared = await endpoints().share(target, body)
      if (generation !== sessionGeneration()) return shared
      const record = adopt(shared)
      if (currentNote.value?.id === target) currentNote.value = record
      replaceEntry(record)
      return shared
    }

    const fetchTrash = () => endpoints().trash()

    async function restoreNote(id) {
      const generation = sessionGeneration()
      const restored = await endpoints().restore(local.serviceId(id))
      if (generation === sessionGeneration()) notes.value.push(adopt(restored))
      return restored
    }

    async function permanentDeleteNote(id) {
      await endpoints().removePermanently(local.serviceId(id))
    }

    function hasPendingMutation(id) {
      const queue = readQueue()
      return hasEntryFor(queue, id) || hasEntryFor(queue, local.resolve(id))
    }

    function getCachedNoteData(id) {
      const note = readCachedNote(local.resolve(id))
      return note ? { title: note.title, content: note.content } : null
    }

    const hasQueuedChanges = () => readQueue().length > 0

    /** A note's id as the service knows it, once the replay has created it. */
    const resolveNoteId = (id) => local.resolve(id)

    /** The service id of a note; throws for a note that exists only here. */
    const serviceNoteId = (id) => local.serviceId(id)

    // The parts of the store that its save path and its replay work on.
    const parts = {
      state: { notes, currentNote, saving, offline },
      local: () => local,
      cache,
      replay,
      endpoints,
      listIndex,
      listEntry,
      localCopy,
      baseRecord,
      replaceEntry,
      writeList,
      flushList: () => listWrite.flush(),
      hasPendingMutation,
      goOffline,
      noteFailure,
      fetchNote,
      refreshEntry,
      notifySync,
      notifyNoteIdReplaced: (temporaryId, serviceId) => {
        renameInConflictCopies(temporaryId, serviceId)
        notifyNoteIdReplaced(temporaryId, serviceId)
      },
      announceConflictCopies,
    }
    const { createNote, updateNote, keepUnsent, deleteNote } = noteChanges(parts)

    const syncOfflineMutations = () => replay.replay(replayPort(parts, { createNote }))

    /** One health probe while offline; the first success ends the offline state. */
    async function checkConnection() {
      if (!offline.value || reconnecting.value) return
      const generation = probeGeneration
      reconnecting.value = true
      const reachable = await probeHealth(getServerBase())
      if (generation !== probeGeneration) return
      reconnecting.value = false
      if (!reachable) return
      offline.value = false
      reconnected.value = true
      notifySync('reconnected')
    }

    function endReconnectedNotice() {
      reconnected.value = false
    }

    /** Ends the probing: a probe on its way no longer counts, and neither flag stays raised. */
    function stopReconnecting() {
      probeGeneration += 1
      reconnecting.value = false
      reconnected.value = false
      notifySync('probe-stopped')
    }

    return {
      notes,
      currentNote,
      noteTree,
      listLoading,
      loading,
      saving,
      offline,
      reconnecting,
      reconnected,
      refusedNotes,
      conflictCopies,
      dismissConflictCopies,
      fetchNotes,
      fetchNote,
      createNote,
      ensureInbox,
      updateNote,
      showTitle,
      keepUnsent,
      deleteNote,
      deleteFolder,
      moveNote,
      fetchTree,
      togglePublic,
      fetchTrash,
      restoreNote,
      permanentDeleteNote,
      hasPendingMutation,
      getCachedNoteData,
      syncOfflineMutations,
      hasQueuedChanges,
      resolveNoteId,
      serviceNoteId,
      checkConnection,
      endReconnectedNotice,
      stopReconnecting,
    }
  })

  // Another account took over the caches: start again from what it has cached.
  onCacheOwnerChange(() => {
    // The previous account's list is not written into the new account's caches.
    listWrite.cancel()
    storedRecords = null
    local = createLocalState()
    const store = useStore()
    store.stopReconnecting()
    store.notes = readCachedList()
    store.currentNote = null
    store.noteTree = []
    store.offline = false
    store.dismissConflictCopies()
  })
  onSessionCleared(() => {
    useStore().stopReconnecting()
    useStore().dismissConflictCopies()
  })
  defineNotesStore = useStore
  return useStore
}

export function useNotesStore() {
  if (!defineNotesStore) throw new Error('Notes store belum dibuat — panggil createNotesStore(deps) saat startup client')
  return defineNotesStore()
}
