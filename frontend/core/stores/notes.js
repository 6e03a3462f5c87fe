import { defineStore } from 'pinia'
import { toRaw } from 'vue'
import { STORAGE_FULL_ON_SWITCH, cacheOwner, onCacheOwnerChange, setAsideChange } from '../accountScope.js'
import { createCoalescedWrite } from '../coalescedWrite.js'
import { notesEndpoints } from '../endpoints.js'
import { classifyFailure, failureStatus } from '../httpError.js'
import {
  adoptCreatedNote,
  adoptRecord,
  adoptReplayedUpdate,
  adoptSavedNote,
  isRefused,
  loadAdoptionState,
  refuseQueued,
  resolveNoteId,
  serviceNoteId,
  setRefused,
  withLocalState,
} from '../noteAdoption.js'
import {
  flushCachedNotes,
  forgetIdMappings,
  readCachedList,
  readCachedNote,
  readIdMap,
  readQueue,
  removeCachedNote,
  writeCachedNote,
  writeCachedNoteSoon,
  writeQueue,
} from '../noteCache.js'
import { fieldsNotDeliveredLater, isOlderRevision, makeTemporaryNote, mergeLocalChange, newerCopy } from '../noteRecords.js'
import { enqueue, enqueueLocalChange, hasEntryFor, settleEntry } from '../offlineQueue.js'
import { trackedPlainList } from '../plainList.js'
import { isTemporaryId } from '../records.js'
import { onBeforeRestart } from '../restart.js'
import { keptForNextSignIn, onSessionCleared, sessionGeneration } from '../sessionEvents.js'
import { StorageKeys, writeJson } from '../storage.js'
import { noteChangedLocally, replayInFlight, replayOfflineMutations } from '../sync/offlineReplay.js'
import { checkConnection, startReconnectInterval, stopReconnectInterval } from '../sync/reconnect.js'

export { NOT_ON_SERVICE_YET, onNoteIdReplaced, resolveNoteId, serviceNoteId } from '../noteAdoption.js'
export { RECONNECTED_NOTICE_MS, RECONNECT_INTERVAL_MS } from '../sync/reconnect.js'

// Beside the store, one of each per page.
let defineNotesStore = null
let onlineListener = null
// Per note: the sequence of its latest save, and per field the latest save that delivered it.
const saveSequences = new Map()
const deliveredFields = new Map()
// The note the latest `fetchNote` asked for: an answer for another one arriving later is kept in
// the caches but does not become `currentNote`.
let latestFetchTarget = null

function loadLocalState() {
  loadAdoptionState()
  saveSequences.clear()
  deliveredFields.clear()
  latestFetchTarget = null
}

function nextSaveSequence(id) {
  const sequence = (saveSequences.get(id) ?? 0) + 1
  saveSequences.set(id, sequence)
  return sequence
}

function markDelivered(id, sequence, fields) {
  const delivered = deliveredFields.get(id) ?? new Map()
  for (const field of fields) {
    if ((delivered.get(field) ?? -Infinity) < sequence) delivered.set(field, sequence)
  }
  deliveredFields.set(id, delivered)
}

/** Defines the notes store "notes" over the API accessor and the server-base function. */
export function createNotesStore({ useApi, getServerBase }) {
  loadLocalState()
  // The plain array: serialising through the reactive proxy costs far more with a long list.
  // Once the list is stored, its stale temporary entries are gone and their mappings can go.
  const listWrite = createCoalescedWrite(() => {
    const mapped = Object.keys(readIdMap())
    if (writeJson(StorageKeys.cachedNotes, toRaw(useNotesStore().notes))) forgetIdMappings(mapped)
  })
  onBeforeRestart(listWrite.flush)
  onBeforeRestart(flushCachedNotes)

  defineNotesStore = defineStore('notes', {
    state: () => ({
      notes: readCachedList(),
      currentNote: null,
      noteTree: [],
      listLoading: false,
      loading: false,
      saving: false,
      offline: false,
      reconnecting: false,
      reconnected: false,
    }),

    getters: {
      /**
       * The notes whose queued change the service refused for good, each with its `syncError`.
       * Scanned as plain records: a refusal always puts a new record in the list.
       */
      refusedNotes: (state) => trackedPlainList(state.notes).filter((note) => note.syncError),
    },

    actions: {
      _endpoints() {
        return notesEndpoints(useApi())
      },

      _resolveId(id) {
        return resolveNoteId(id)
      },

      // Searched in the plain array: going through the reactive proxy is slow for a long list.
      _listIndex(id) {
        return toRaw(this.notes).findIndex((note) => note.id === id)
      },

      _listEntry(id) {
        const index = this._listIndex(id)
        return index >= 0 ? this.notes[index] : null
      },

      /** The newest local copy of a note: its cached copy, or the list entry when that is newer. */
      _localCopy(id) {
        return newerCopy(readCachedNote(id), this._listEntry(id))
      },

      _baseRecord(id) {
        if (this.currentNote?.id === id) return this.currentNote
        return this._listEntry(id) ?? readCachedNote(id)
      },

      _readQueue() {
        return readQueue()
      },

      _writeQueue(queue) {
        writeQueue(queue)
      },

      /** Rewrites the cached list shortly after the latest change (the whole list is large). */
      _writeList() {
        listWrite.schedule()
      },

      _replaceEntry(record, { append = false } = {}) {
        const index = this._listIndex(record.id)
        if (index >= 0) this.notes[index] = record
        else if (append) this.notes.push(record)
      },

      _adopt(record, held = this._baseRecord(record?.id), pending = null) {
        return adoptRecord(this, record, held, pending)
      },

      _goOffline() {
        this.offline = true
        this._startReconnectInterval()
      },

      /** Marks the store offline when the failure means the service could not be reached. */
      _noteFailure(error) {
        if (classifyFailure(error) === 'unreachable') this._goOffline()
      },

      /** Keeps a change locally and queues it; the copy is written before the queue names it. */
      _applyLocalChange(id, fields) {
        const merged = mergeLocalChange(this._baseRecord(id), id, fields)
        if (this.currentNote?.id === id) this.currentNote = merged
        this._replaceEntry(merged)
        writeCachedNote(id, merged)
        this._writeList()
        this._writeQueue(enqueueLocalChange(this._readQueue(), id, { localOnly: isTemporaryId(id) }))
        // Queued again: the refusal no longer speaks for this note.
        setRefused(id, false)
        noteChangedLocally(id)
        return merged
      },

      _createLocally(fields) {
        const note = makeTemporaryNote(fields)
        this.notes.push(note)
        writeCachedNote(note.id, note)
        this._writeList()
        this._writeQueue(enqueue(this._readQueue(), { action: 'create', noteId: note.id }))
        noteChangedLocally(note.id)
        return note
      },

      /** Takes a note out of this page and its caches, with no request. */
      _forgetLocally(id) {
        this.notes = this.notes.filter((note) => note.id !== id)
        if (this.currentNote?.id === id) this.currentNote = null
        this._writeQueue(settleEntry(this._readQueue(), id))
        setRefused(id, false)
        removeCachedNote(id)
        this._writeList()
      },

      /** While the main window's sync runs and the service answers, queued changes go out now. */
      _replaySoon() {
        if (onlineListener && !this.offline) void this.syncOfflineMutations()
      },

      _serviceId(id) {
        return serviceNoteId(id)
      },

      async fetchNotes(parentId, search) {
        const generation = sessionGeneration()
        if (this.notes.length === 0) this.listLoading = true
        try {
          // A replay on its way first, so that the list already names the notes it creates.
          await replayInFlight()?.catch(() => {})
          const answer = await this._endpoints().list({ parentId, search })
          if (generation !== sessionGeneration()) return false
          this.notes = withLocalState(this, Array.isArray(answer) ? answer : [])
          this.offline = false
          this._writeList()
          return true
        } catch (error) {
          if (generation !== sessionGeneration()) return false
          if (this.notes.length === 0) this.notes = readCachedList()
          this._noteFailure(error)
          return false
        } finally {
          this.listLoading = false
        }
      },

      async fetchNote(id) {
        const generation = sessionGeneration()
        const target = this._resolveId(id)
        latestFetchTarget = target
        const stillAsked = () => latestFetchTarget === this._resolveId(target)
        this.loading = true
        try {
          if (isTemporaryId(target)) {
            this.currentNote = this._localCopy(target)
            return
          }
          try {
            const fetched = await this._endpoints().get(target)
            if (generation !== sessionGeneration()) return
            const record = this._adopt(fetched)
            if (stillAsked()) this.currentNote = record
            this.offline = false
            // Off the way to the note's first paint; nothing typed waits for it.
            writeCachedNoteSoon(target, record)
          } catch (error) {
            if (generation !== sessionGeneration()) return
            if (stillAsked()) this.currentNote = readCachedNote(target) ?? this._listEntry(target) ?? null
            this._noteFailure(error)
          }
        } finally {
          this.loading = false
        }
      },

      /** A note that is not open, read again after a conflict; `currentNote` stays as it is. */
      async _refreshEntry(id) {
        const generation = sessionGeneration()
        try {
          const fetched = await this._endpoints().get(id)
          if (generation !== sessionGeneration()) return
          const record = this._adopt(fetched)
          this._replaceEntry(record)
          writeCachedNote(id, record)
          this._writeList()
        } catch (error) {
          if (generation === sessionGeneration()) this._noteFailure(error)
        }
      },

      /**
       * Creates a note; when the service cannot be reached it is created locally and queued.
       * A refusal of the note itself (a 4xx other than 401, 408 and 429) is thrown.
       */
      async createNote(fields) {
        const generation = sessionGeneration()
        const body = { ...fields }
        if (body.parent_id) body.parent_id = this._resolveId(body.parent_id)
        // A note inside a notebook that exists only here waits for its notebook in the queue.
        if (isTemporaryId(body.parent_id)) {
          const note = this._createLocally(body)
          this._replaySoon()
          return note
        }
        const owner = cacheOwner()
        try {
          const note = await this._endpoints().create(body)
          if (generation !== sessionGeneration()) return note
          this.notes.push(note)
          this._writeList()
          return note
        } catch (error) {
          const kind = classifyFailure(error)
          if (kind === 'refused' || kind === 'conflict') throw error
          if (generation !== sessionGeneration()) {
            const made = makeTemporaryNote(body)
            this._keepForAccount(owner, error, { action: 'create', noteId: made.id }, () => made, () => this._createLocally(body))
          }
          const note = this._createLocally(body)
          if (kind === 'unreachable') this._goOffline()
          return note
        }
      },

      async ensureInbox() {
        const known = this.notes.find((note) => note.is_default && note.type === 'folder')
        if (known) return known
        const generation = sessionGeneration()
        const inbox = await this._endpoints().inbox()
        if (generation === sessionGeneration() && this._listIndex(inbox.id) < 0) this.notes.push(inbox)
        return inbox
      },

      /**
       * Saves changed fields. Offline (or for a note whose earlier changes are still queued or
       * were refused) the change is kept locally and queued; a refusal of the change itself is
       * thrown. A save that fails after a later save of the note succeeded keeps only the fields
       * the later one did not deliver. After a version conflict the service's copy is read
       * again; with `reportConflict` the conflict is then thrown, so that the caller can send
       * its fields once more against that copy.
       */
      async updateNote(id, fields, { reportConflict = false } = {}) {
        this.saving = true
        const generation = sessionGeneration()
        try {
          const target = this._resolveId(id)
          if (isTemporaryId(target) || isRefused(target) || this.hasPendingMutation(target)) {
            // Queued changes go out in order, so this one follows them through the queue.
            const merged = this._applyLocalChange(target, fields)
            this._replaySoon()
            return merged
          }
          const base = this._baseRecord(target)
          const body = { ...fields }
          if (base?.version) body.version = base.version
          const sequence = nextSaveSequence(target)
          const owner = cacheOwner()
          try {
            const answer = await this._endpoints().update(target, body)
            if (generation !== sessionGeneration()) return answer
            markDelivered(target, sequence, Object.keys(fields))
            return adoptSavedNote(this, target, answer, Object.keys(fields))
          } catch (error) {
            if (generation !== sessionGeneration()) {
              if (classifyFailure(error) === 'refused') throw error
              const unsent = fieldsNotDeliveredLater(fields, sequence, deliveredFields.get(target) ?? new Map())
              if (Object.keys(unsent).length === 0) return this._baseRecord(target)
              // The change goes out as the account's queued state, which wins over any version.
              this._keepForAccount(
                owner,
                error,
                { action: 'update', noteId: target },
                (held) => mergeLocalChange(held ?? base, target, unsent),
                () => this._applyLocalChange(target, unsent),
              )
            }
            const kind = classifyFailure(error)
            if (kind === 'conflict') {
              console.warn('Version conflict on note', id, '— re-fetching server state')
              // Read as the open note only while no other note is being opened.
              const open = this.currentNote?.id === target && (latestFetchTarget ?? target) === target
              if (open) await this.fetchNote(target)
              else await this._refreshEntry(target)
              if (reportConflict) throw error
              return open ? this.currentNote : (this._listEntry(target) ?? this.currentNote)
            }
            if (kind === 'refused') throw error
            const unsent = fieldsNotDeliveredLater(fields, sequence, deliveredFields.get(target) ?? new Map())
            // A later save delivered all of it: this older one must not overwrite it.
            if (Object.keys(unsent).length === 0) return this._baseRecord(target)
            const merged = this._applyLocalChange(target, unsent)
            if (kind === 'unreachable') this._goOffline()
            return merged
          }
        } finally {
          this.saving = false
        }
      },

      /**
       * Keeps a change whose session ended before its answer for `owner`, the account that made
       * it: with `keepHere()` while that account still holds the caches (this store's state is
       * its own), else set aside with that account's other unsent work, out of this store. Then
       * throws, so that nobody takes the change for saved. A change made while no account held
       * the caches belongs to none, and `failure` is thrown as it is.
       */
      _keepForAccount(owner, failure, entry, makeCopy, keepHere) {
        if (owner === cacheOwner()) keepHere()
        else if (!owner) throw failure
        else if (!setAsideChange(owner, entry, makeCopy)) throw new Error(STORAGE_FULL_ON_SWITCH)
        throw keptForNextSignIn()
      },

      /** Shows a title being typed in the list and the open note, with no request. */
      showTitle(id, title) {
        const target = this._resolveId(id)
        const entry = this._listEntry(target)
        if (entry) entry.title = title
        if (this.currentNote?.id === target) this.currentNote.title = title
      },

      /**
       * Keeps fields that could not be sent (the page is going away) as a queued local change,
       * on disk at once, so that the next start sends them.
       */
      keepUnsent(id, fields) {
        const target = this._resolveId(id)
        this._applyLocalChange(target, fields)
        listWrite.flush()
      },

      async deleteNote(id) {
        const target = this._resolveId(id)
        // A note the service refused to create exists only here.
        if (isRefused(target) && isTemporaryId(target)) {
          this._forgetLocally(target)
          return
        }
        const serviceId = this._serviceId(id)
        const generation = sessionGeneration()
        try {
          await this._endpoints().remove(serviceId)
        } catch (error) {
          // A refused note that the service no longer has is gone already.
          if (!(isRefused(serviceId) && failureStatus(error) === 404)) throw error
        }
        if (generation !== sessionGeneration()) return
        if (isRefused(serviceId)) {
          this._forgetLocally(serviceId)
          return
        }
        this.notes = this.notes.filter((note) => note.id !== serviceId)
        if (this.currentNote?.id === serviceId) this.currentNote = null
      },

      async deleteFolder(id) {
        const target = this._serviceId(id)
        const generation = sessionGeneration()
        await this._endpoints().remove(target)
        if (generation !== sessionGeneration()) return
        const gone = (note) => note.id === target || note.parent_id === target
        if (this.currentNote && gone(this.currentNote)) this.currentNote = null
        this.notes = this.notes.filter((note) => !gone(note))
      },

      async moveNote(id, parentId) {
        const target = this._serviceId(id)
        const parent = parentId ? this._serviceId(parentId) : null
        const generation = sessionGeneration()
        const moved = await this._endpoints().move(target, parent)
        if (generation === sessionGeneration()) this._replaceEntry(this._adopt(moved))
        return moved
      },

      async fetchTree(id) {
        const generation = sessionGeneration()
        const tree = await this._endpoints().tree(this._serviceId(id))
        if (generation !== sessionGeneration()) return
        // A late answer older than the tree held for the same note is ignored.
        if (tree?.id && tree.id === this.noteTree?.id && isOlderRevision(tree, this.noteTree)) return
        this.noteTree = tree
      },

      async togglePublic(id, isPublic, password) {
        const target = this._serviceId(id)
        const body = { is_public: isPublic }
        if (password) body.share_password = password
        const generation = sessionGeneration()
        const shared = await this._endpoints().share(target, body)
        if (generation !== sessionGeneration()) return shared
        const record = this._adopt(shared)
        if (this.currentNote?.id === target) this.currentNote = record
        this._replaceEntry(record)
        return shared
      },

      fetchTrash() {
        return this._endpoints().trash()
      },

      async restoreNote(id) {
        const generation = sessionGeneration()
        const restored = await this._endpoints().restore(this._serviceId(id))
        if (generation === sessionGeneration()) this.notes.push(this._adopt(restored))
        return restored
      },

      async permanentDeleteNote(id) {
        await this._endpoints().removePermanently(this._serviceId(id))
      },

      hasPendingMutation(id) {
        const queue = this._readQueue()
        return hasEntryFor(queue, id) || hasEntryFor(queue, this._resolveId(id))
      },

      getCachedNoteData(id) {
        const note = readCachedNote(this._resolveId(id))
        return note ? { title: note.title, content: note.content } : null
      },

      // --- offline replay and reconnect probe ---

      syncOfflineMutations() {
        return replayOfflineMutations(this._replayPort())
      },

      /** What the replay may do with the store: nothing else of it is reached from there. */
      _replayPort() {
        return {
          readQueue: () => this._readQueue(),
          endpoints: () => this._endpoints(),
          localCopy: (id) => this._localCopy(id),
          resolveId: (id) => this._resolveId(id),
          adoptCreated: (temporaryId, created, changed) => adoptCreatedNote(this, temporaryId, created, changed),
          adoptUpdated: (id, answer, changed) => adoptReplayedUpdate(this, id, answer, changed),
          refuse: (id, text, changed) => refuseQueued(this, id, text, changed),
          settle: (id, changed) => {
            if (!changed) this._writeQueue(settleEntry(this._readQueue(), id))
          },
          reportUnreachable: (error) => this._noteFailure(error),
          finished: () => {
            if (this._readQueue().length === 0) this.offline = false
            this._writeList()
          },
        }
      },

      startOnlineSync() {
        if (!onlineListener) {
          onlineListener = () => {
            void this.syncOfflineMutations()
          }
          window.addEventListener('online', onlineListener)
        }
        if (navigator.onLine && this._readQueue().length > 0) void this.syncOfflineMutations()
      },

      stopOnlineSync() {
        if (onlineListener) {
          window.removeEventListener('online', onlineListener)
          onlineListener = null
        }
        this._stopReconnectInterval()
      },

      _startReconnectInterval() {
        startReconnectInterval(this)
      },

      _stopReconnectInterval() {
        stopReconnectInterval(this)
      },

      checkConnection() {
        return checkConnection(this, getServerBase())
      },

      /** Another account took over the caches: start again from what it has cached. */
      _reloadFromCaches() {
        // The previous account's list is not written into the new account's caches.
        listWrite.cancel()
        loadLocalState()
        this._stopReconnectInterval()
        this.notes = readCachedList()
        this.currentNote = null
        this.noteTree = []
        this.offline = false
      },
    },
  })

  onCacheOwnerChange(() => useNotesStore()._reloadFromCaches())
  onSessionCleared(() => useNotesStore()._stopReconnectInterval())
  return useNotesStore
}

export function useNotesStore() {
  if (!defineNotesStore) {
    throw new Error('Notes store belum dibuat — panggil createNotesStore(deps) saat startup client')
  }
  return defineNotesStore()
}
