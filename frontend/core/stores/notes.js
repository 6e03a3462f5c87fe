import { defineStore } from 'pinia'
import { toRaw } from 'vue'
import { onCacheOwnerChange } from '../accountScope.js'
import { createCoalescedWrite } from '../coalescedWrite.js'
import { notesEndpoints } from '../endpoints.js'
import { classifyFailure } from '../httpError.js'
import { keepLocalChanges, makeTemporaryNote, mergeLocalChange, newerCopy } from '../noteRecords.js'
import { enqueue, enqueueLocalChange, hasEntryFor, sanitizeQueue } from '../offlineQueue.js'
import { isTemporaryId } from '../records.js'
import { onBeforeRestart } from '../restart.js'
import { onSessionCleared } from '../sessionEvents.js'
import { StorageKeys, cachedNoteKey, readJson, readJsonList, removeKey, writeJson } from '../storage.js'
import { probeHealth } from '../sync/healthProbe.js'
import { noteChangedLocally, replayOfflineMutations } from '../sync/offlineReplay.js'

export const RECONNECT_INTERVAL_MS = 10000
export const RECONNECTED_NOTICE_MS = 3000
export const NOT_ON_SERVICE_YET = 'This note has not reached the server yet'

// Beside the store, one of each per page.
let defineNotesStore = null
const replacedIds = new Map()
const idListeners = new Set()
let reconnectTimer = null
let reconnectedTimer = null
let probeGeneration = 0
let onlineListener = null

/** Tells `listener(temporaryId, serviceId)` whenever the replay gives a local note its service id. */
export function onNoteIdReplaced(listener) {
  idListeners.add(listener)
  return () => idListeners.delete(listener)
}

const readCachedNote = (id) => {
  const note = readJson(cachedNoteKey(id), null)
  return note && typeof note === 'object' && !Array.isArray(note) ? note : null
}

/**
 * The cached list with every queued note in its newest local form. The queue and the note copies
 * are written with each change; the list is rewritten a moment later, so it may lag behind them.
 */
function readCachedList() {
  const list = readJsonList(StorageKeys.cachedNotes).filter((note) => note !== null && typeof note === 'object')
  const queue = sanitizeQueue(readJson(StorageKeys.offlineMutations, []))
  if (queue.length === 0) return list
  const index = new Map(list.map((note, position) => [note?.id, position]))
  for (const { noteId } of queue) {
    const copy = readCachedNote(noteId)
    if (!copy) continue
    const position = index.get(noteId)
    if (position === undefined) list.push(copy)
    else list[position] = newerCopy(copy, list[position])
  }
  return list
}

function localOnlyError() {
  return new Error(NOT_ON_SERVICE_YET)
}

/** Defines the notes store "notes" over the API accessor and the server-base function. */
export function createNotesStore({ useApi, getServerBase }) {
  // The plain array: serialising through the reactive proxy costs far more with a long list.
  const listWrite = createCoalescedWrite(() => writeJson(StorageKeys.cachedNotes, toRaw(useNotesStore().notes)))
  onBeforeRestart(listWrite.flush)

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

    actions: {
      _endpoints() {
        return notesEndpoints(useApi())
      },

      _resolveId(id) {
        return replacedIds.get(id) ?? id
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
        return sanitizeQueue(readJson(StorageKeys.offlineMutations, []))
      },

      _writeQueue(queue) {
        writeJson(StorageKeys.offlineMutations, queue)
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

      /** A record from the service, with the local changes of a note that is still queued. */
      _adopt(record, pending = null) {
        if (!record?.id) return record
        const queued = pending ? pending.has(record.id) : this.hasPendingMutation(record.id)
        return queued ? keepLocalChanges(record, this._localCopy(record.id)) : record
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
        writeJson(cachedNoteKey(id), merged)
        this._writeList()
        this._writeQueue(enqueueLocalChange(this._readQueue(), id, { localOnly: isTemporaryId(id) }))
        noteChangedLocally(id)
        return merged
      },

      _createLocally(fields) {
        const note = makeTemporaryNote(fields)
        this.notes.push(note)
        writeJson(cachedNoteKey(note.id), note)
        this._writeList()
        this._writeQueue(enqueue(this._readQueue(), { action: 'create', noteId: note.id }))
        noteChangedLocally(note.id)
        return note
      },

      /** While the main window's sync runs and the service answers, queued changes go out now. */
      _replaySoon() {
        if (onlineListener && !this.offline) void this.syncOfflineMutations()
      },

      _serviceId(id) {
        const resolved = this._resolveId(id)
        if (isTemporaryId(resolved)) throw localOnlyError()
        return resolved
      },

      async fetchNotes(parentId, search) {
        if (this.notes.length === 0) this.listLoading = true
        try {
          const answer = await this._endpoints().list({ parentId, search })
          const list = Array.isArray(answer) ? answer : []
          const queue = this._readQueue()
          if (queue.length === 0) {
            this.notes = list
          } else {
            const pending = new Set(queue.map((entry) => entry.noteId))
            const answered = new Set(list.map((note) => note.id))
            const localOnly = this.notes.filter((note) => pending.has(note.id) && !answered.has(note.id))
            this.notes = [...list.map((note) => this._adopt(note, pending)), ...localOnly]
          }
          this.offline = false
          this._writeList()
          return true
        } catch (error) {
          if (this.notes.length === 0) this.notes = readCachedList()
          this._noteFailure(error)
          return false
        } finally {
          this.listLoading = false
        }
      },

      async fetchNote(id) {
        const target = this._resolveId(id)
        this.loading = true
        try {
          if (isTemporaryId(target)) {
            this.currentNote = this._localCopy(target)
            return
          }
          try {
            const record = this._adopt(await this._endpoints().get(target))
            this.currentNote = record
            this.offline = false
            writeJson(cachedNoteKey(target), record)
          } catch (error) {
            this.currentNote = readCachedNote(target) ?? this._listEntry(target) ?? null
            this._noteFailure(error)
          }
        } finally {
          this.loading = false
        }
      },

      /**
       * Creates a note; when the service cannot be reached it is created locally and queued.
       * A refusal of the note itself (a 4xx other than 401, 408 and 429) is thrown.
       */
      async createNote(fields) {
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
          this.notes.push(note)
          this._writeList()
          return note
        } catch (error) {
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
        const inbox = await this._endpoints().inbox()
        if (this._listIndex(inbox.id) < 0) this.notes.push(inbox)
        return inbox
      },

      /**
       * Saves changed fields. Offline (or for a note whose earlier changes are still queued) the
       * change is kept locally and queued; a refusal of the change itself is thrown.
       */
      async updateNote(id, fields) {
        this.saving = true
        try {
          const target = this._resolveId(id)
          if (isTemporaryId(target) || this.hasPendingMutation(target)) {
            // Queued changes go out in order, so this one follows them through the queue.
            const merged = this._applyLocalChange(target, fields)
            this._replaySoon()
            return merged
          }
          const base = this._baseRecord(target)
          const body = { ...fields }
          if (base?.version) body.version = base.version
          try {
            const answer = await this._endpoints().update(target, body)
            if (this.currentNote?.id === target) this.currentNote = answer
            this._replaceEntry(answer)
            this._writeList()
            writeJson(cachedNoteKey(answer.id ?? target), answer)
            return answer
          } catch (error) {
            const kind = classifyFailure(error)
            if (kind === 'conflict') {
              console.warn('Version conflict on note', id, '— re-fetching server state')
              await this.fetchNote(target)
              return this.currentNote
            }
            if (kind === 'refused') throw error
            const merged = this._applyLocalChange(target, fields)
            if (kind === 'unreachable') this._goOffline()
            return merged
          }
        } finally {
          this.saving = false
        }
      },

      async deleteNote(id) {
        const target = this._serviceId(id)
        await this._endpoints().remove(target)
        this.notes = this.notes.filter((note) => note.id !== target)
        if (this.currentNote?.id === target) this.currentNote = null
      },

      async deleteFolder(id) {
        const target = this._serviceId(id)
        await this._endpoints().remove(target)
        const gone = (note) => note.id === target || note.parent_id === target
        if (this.currentNote && gone(this.currentNote)) this.currentNote = null
        this.notes = this.notes.filter((note) => !gone(note))
      },

      async moveNote(id, parentId) {
        const target = this._serviceId(id)
        const parent = parentId ? this._serviceId(parentId) : null
        const moved = await this._endpoints().move(target, parent)
        this._replaceEntry(this._adopt(moved))
        return moved
      },

      async fetchTree(id) {
        this.noteTree = await this._endpoints().tree(this._serviceId(id))
      },

      async togglePublic(id, isPublic, password) {
        const target = this._serviceId(id)
        const body = { is_public: isPublic }
        if (password) body.share_password = password
        const shared = await this._endpoints().share(target, body)
        const record = this._adopt(shared)
        if (this.currentNote?.id === target) this.currentNote = record
        this._replaceEntry(record)
        return shared
      },

      fetchTrash() {
        return this._endpoints().trash()
      },

      async restoreNote(id) {
        const restored = await this._endpoints().restore(this._serviceId(id))
        this.notes.push(this._adopt(restored))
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
        return replayOfflineMutations(this)
      },

      /** Gives a note created offline its service record; its children follow the new id. */
      _adoptCreatedNote(temporaryId, created, changedMeanwhile) {
        replacedIds.set(temporaryId, created.id)
        const record = changedMeanwhile ? keepLocalChanges(created, this._localCopy(temporaryId)) : created
        const index = this._listIndex(temporaryId)
        if (index >= 0) this.notes[index] = record
        else this.notes.push(record)
        if (this.currentNote?.id === temporaryId) this.currentNote = record
        writeJson(cachedNoteKey(created.id), record)
        removeKey(cachedNoteKey(temporaryId))

        for (const note of this.notes) {
          if (note.parent_id === temporaryId) note.parent_id = created.id
        }
        let queue = this._readQueue()
        for (const entry of queue) {
          const copy = readCachedNote(entry.noteId)
          if (copy?.parent_id === temporaryId) writeJson(cachedNoteKey(entry.noteId), { ...copy, parent_id: created.id })
        }
        if (changedMeanwhile) {
          // Typed while the creation was on its way: that change still has to go out.
          queue = enqueue(queue.filter((entry) => entry.noteId !== temporaryId), { action: 'update', noteId: created.id })
          this._writeQueue(queue)
        }
        for (const listener of [...idListeners]) listener(temporaryId, created.id)
      },

      _adoptReplayedUpdate(id, answer, changedMeanwhile) {
        const record = changedMeanwhile ? keepLocalChanges(answer, this._localCopy(id)) : answer
        this._replaceEntry(record)
        if (this.currentNote?.id === id) this.currentNote = record
        writeJson(cachedNoteKey(id), record)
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
        if (reconnectTimer) return
        reconnectTimer = setInterval(() => {
          void this.checkConnection()
        }, RECONNECT_INTERVAL_MS)
      },

      _stopReconnectInterval() {
        clearInterval(reconnectTimer)
        reconnectTimer = null
        if (reconnectedTimer) {
          clearTimeout(reconnectedTimer)
          reconnectedTimer = null
          this.reconnected = false
        }
        // A probe still on its way no longer counts.
        probeGeneration += 1
        this.reconnecting = false
      },

      async checkConnection() {
        if (!this.offline || this.reconnecting) return
        const generation = probeGeneration
        this.reconnecting = true
        const reachable = await probeHealth(getServerBase())
        if (generation !== probeGeneration) return
        this.reconnecting = false
        if (!reachable) return

        this.offline = false
        this._stopReconnectInterval()
        this.reconnected = true
        reconnectedTimer = setTimeout(() => {
          reconnectedTimer = null
          this.reconnected = false
        }, RECONNECTED_NOTICE_MS)
        // The list is fetched after the replay, so that it already names the created notes.
        void this.syncOfflineMutations().then(() => this.fetchNotes())
      },

      /** Another account took over the caches: start again from what it has cached. */
      _reloadFromCaches() {
        // The previous account's list is not written into the new account's caches.
        listWrite.cancel()
        replacedIds.clear()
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
