import { defineStore } from 'pinia'
import { toRaw } from 'vue'
import { onCacheOwnerChange } from '../accountScope.js'
import { createCoalescedWrite } from '../coalescedWrite.js'
import { notesEndpoints } from '../endpoints.js'
import { classifyFailure, failureStatus } from '../httpError.js'
import {
  forgetIdMappings,
  readCachedList,
  readCachedNote,
  readIdMap,
  readQueue,
  readRefusedIds,
  recordIdMapping,
  removeCachedNote,
  writeCachedNote,
  writeQueue,
  writeRefusedIds,
} from '../noteCache.js'
import {
  fieldsNotDeliveredLater,
  isOlderRevision,
  keepLocalChanges,
  makeTemporaryNote,
  mergeLocalChange,
  newerCopy,
  pick,
} from '../noteRecords.js'
import { enqueue, enqueueLocalChange, hasEntryFor, settleEntry } from '../offlineQueue.js'
import { isTemporaryId } from '../records.js'
import { onSessionCleared, sessionGeneration } from '../sessionEvents.js'
import { StorageKeys, writeJson } from '../storage.js'
import { noteChangedLocally, replayInFlight, replayOfflineMutations } from '../sync/offlineReplay.js'
import { checkConnection, startReconnectInterval, stopReconnectInterval } from '../sync/reconnect.js'

export { RECONNECTED_NOTICE_MS, RECONNECT_INTERVAL_MS } from '../sync/reconnect.js'
export const NOT_ON_SERVICE_YET = 'This note has not reached the server yet'

// Beside the store, one of each per page.
let defineNotesStore = null
let replacedIds = new Map()
let refusedIds = new Set()
const idListeners = new Set()
let onlineListener = null
// Per note: the sequence of its latest save, and per field the latest save that delivered it.
const saveSequences = new Map()
const deliveredFields = new Map()

/** Tells `listener(temporaryId, serviceId)` whenever the replay gives a local note its service id. */
export function onNoteIdReplaced(listener) {
  idListeners.add(listener)
  return () => idListeners.delete(listener)
}

/** A note's id as the service knows it, once the replay has created it. */
export const resolveNoteId = (id) => replacedIds.get(id) ?? id

/** The service id of a note; throws for a note that exists only here. */
export function serviceNoteId(id) {
  const resolved = resolveNoteId(id)
  if (isTemporaryId(resolved)) throw new Error(NOT_ON_SERVICE_YET)
  return resolved
}

function loadLocalState() {
  replacedIds = new Map(Object.entries(readIdMap()))
  refusedIds = readRefusedIds()
  saveSequences.clear()
  deliveredFields.clear()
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
      /** The notes whose queued change the service refused for good, each with its `syncError`. */
      refusedNotes: (state) => state.notes.filter((note) => note.syncError),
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

      _isLocalOnly(id) {
        return isTemporaryId(id) || refusedIds.has(id) || this.hasPendingMutation(id)
      },

      /**
       * A record from the service as this page should hold it: a refused note keeps its local
       * copy, an older revision than the one held is ignored, and a queued note keeps its local
       * changes on top.
       */
      _adopt(record, held = this._baseRecord(record?.id), pending = null) {
        if (!record?.id) return record
        if (refusedIds.has(record.id)) return held ?? readCachedNote(record.id) ?? record
        if (isOlderRevision(record, held)) return held
        const queued = pending ? pending.has(record.id) : this.hasPendingMutation(record.id)
        return queued ? keepLocalChanges(record, this._localCopy(record.id)) : record
      },

      /** The service's list with every note's local state: refused, queued and local-only notes. */
      _withLocalState(list) {
        const pending = new Set(this._readQueue().map((entry) => entry.noteId))
        const held = new Map(toRaw(this.notes).map((note) => [note.id, note]))
        const answered = new Set()
        const adopted = list.map((note) => {
          answered.add(note?.id)
          return this._adopt(note, held.get(note?.id) ?? null, pending)
        })
        const local = (id) => (pending.has(id) || refusedIds.has(id)) && !answered.has(id)
        return [...adopted, ...toRaw(this.notes).filter((note) => local(note.id))]
      },

      _goOffline() {
        this.offline = true
        this._startReconnectInterval()
      },

      /** Marks the store offline when the failure means the service could not be reached. */
      _noteFailure(error) {
        if (classifyFailure(error) === 'unreachable') this._goOffline()
      },

      _setRefused(id, refused) {
        if (refusedIds.has(id) === refused) return
        if (refused) refusedIds.add(id)
        else refusedIds.delete(id)
        writeRefusedIds(refusedIds)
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
        this._setRefused(id, false)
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
        this._setRefused(id, false)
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
          this.notes = this._withLocalState(Array.isArray(answer) ? answer : [])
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
            this.currentNote = record
            this.offline = false
            writeCachedNote(target, record)
          } catch (error) {
            if (generation !== sessionGeneration()) return
            this.currentNote = readCachedNote(target) ?? this._listEntry(target) ?? null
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
        try {
          const note = await this._endpoints().create(body)
          if (generation !== sessionGeneration()) return note
          this.notes.push(note)
          this._writeList()
          return note
        } catch (error) {
          // Sent for a session that has ended: nothing of it lands in the next one's queue.
          if (generation !== sessionGeneration()) throw error
          const kind = classifyFailure(error)
          if (kind === 'refused' || kind === 'conflict') throw error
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
       * the later one did not deliver.
       */
      async updateNote(id, fields) {
        this.saving = true
        const generation = sessionGeneration()
        try {
          const target = this._resolveId(id)
          if (this._isLocalOnly(target)) {
            // Queued changes go out in order, so this one follows them through the queue.
            const merged = this._applyLocalChange(target, fields)
            this._replaySoon()
            return merged
          }
          const base = this._baseRecord(target)
          const body = { ...fields }
          if (base?.version) body.version = base.version
          const sequence = nextSaveSequence(target)
          try {
            const answer = await this._endpoints().update(target, body)
            if (generation !== sessionGeneration()) return answer
            markDelivered(target, sequence, Object.keys(fields))
            return this._adoptSavedNote(target, answer, Object.keys(fields))
          } catch (error) {
            if (generation !== sessionGeneration()) {
              if (classifyFailure(error) === 'refused') throw error
              return null
            }
            const kind = classifyFailure(error)
            if (kind === 'conflict') {
              console.warn('Version conflict on note', id, '— re-fetching server state')
              if (this.currentNote?.id !== target) {
                await this._refreshEntry(target)
                return this._listEntry(target) ?? this.currentNote
              }
              await this.fetchNote(target)
              return this.currentNote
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

      _adoptSavedNote(id, answer, sentFields) {
        const held = this._baseRecord(id)
        // The answer of an earlier save that arrives after a later one's: the later one stands.
        if (isOlderRevision(answer, held)) return held
        let record = answer
        if (this.hasPendingMutation(id)) {
          // An earlier save of this note went offline meanwhile: its fields stay queued.
          record = { ...keepLocalChanges(answer, this._localCopy(id)), ...pick(answer, sentFields) }
        }
        if (this.currentNote?.id === id) this.currentNote = record
        this._replaceEntry(record)
        this._writeList()
        writeCachedNote(record.id ?? id, record)
        return record
      },

      async deleteNote(id) {
        const target = this._resolveId(id)
        // A note the service refused to create exists only here.
        if (refusedIds.has(target) && isTemporaryId(target)) {
          this._forgetLocally(target)
          return
        }
        const serviceId = this._serviceId(id)
        const generation = sessionGeneration()
        try {
          await this._endpoints().remove(serviceId)
        } catch (error) {
          // A refused note that the service no longer has is gone already.
          if (!(refusedIds.has(serviceId) && failureStatus(error) === 404)) throw error
        }
        if (generation !== sessionGeneration()) return
        if (refusedIds.has(serviceId)) {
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
          adoptCreated: (temporaryId, created, changed) => this._adoptCreatedNote(temporaryId, created, changed),
          adoptUpdated: (id, answer, changed) => this._adoptReplayedUpdate(id, answer, changed),
          refuse: (id, text, changed) => this._refuseQueued(id, text, changed),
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

      /**
       * Gives a note created offline its service record; its children follow the new id. Stored
       * first, in an order that leaves storage sound wherever the program ends: the record under
       * its new id, the id mapping, the queue without the creation, then the temporary copy goes.
       */
      _adoptCreatedNote(temporaryId, created, changedMeanwhile) {
        const record = changedMeanwhile ? keepLocalChanges(created, this._localCopy(temporaryId)) : created
        writeCachedNote(created.id, record)
        replacedIds.set(temporaryId, created.id)
        recordIdMapping(temporaryId, created.id)
        const queue = this._readQueue()
        for (const noteId of [...queue.map((entry) => entry.noteId), ...refusedIds]) {
          const copy = readCachedNote(noteId)
          if (copy?.parent_id === temporaryId) writeCachedNote(noteId, { ...copy, parent_id: created.id })
        }
        // Typed while the creation was on its way: that change still has to go out.
        const followUp = changedMeanwhile ? { action: 'update', noteId: created.id } : null
        this._writeQueue(settleEntry(queue, temporaryId, followUp))
        removeCachedNote(temporaryId)

        const index = this._listIndex(temporaryId)
        if (index >= 0) this.notes[index] = record
        else this.notes.push(record)
        if (this.currentNote?.id === temporaryId) this.currentNote = record
        for (const note of this.notes) {
          if (note.parent_id === temporaryId) note.parent_id = created.id
        }
        this._writeList()
        for (const listener of [...idListeners]) listener(temporaryId, created.id)
      },

      _adoptReplayedUpdate(id, answer, changedMeanwhile) {
        const record = changedMeanwhile ? keepLocalChanges(answer, this._localCopy(id)) : answer
        writeCachedNote(id, record)
        if (!changedMeanwhile) this._writeQueue(settleEntry(this._readQueue(), id))
        this._replaceEntry(record)
        if (this.currentNote?.id === id) this.currentNote = record
      },

      /** A queued change refused for good: it leaves the queue, the note stays with the refusal. */
      _refuseQueued(id, text, changedMeanwhile) {
        // Changed again meanwhile: that newer change is a new attempt and stays queued.
        if (changedMeanwhile) return
        const record = { ...(this._localCopy(id) ?? { id }), syncError: text }
        writeCachedNote(id, record)
        this._setRefused(id, true)
        this._writeQueue(settleEntry(this._readQueue(), id))
        this._replaceEntry(record, { append: true })
        if (this.currentNote?.id === id) this.currentNote = record
        this._writeList()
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
