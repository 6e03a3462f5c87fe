// What the notes store knows of one account beyond its records. The store makes one when it is
// made and a new one whenever another account takes over the caches, so nothing of one account's
// saves, reads or replaced ids speaks for the next.

import { readIdMap, readRefusedIds, writeRefusedIds } from './noteCache.js'
import { isTemporaryId } from './noteRecords.js'

export const NOT_ON_SERVICE_YET = 'This note has not reached the server yet'

/** `id` (already resolved) as the service knows it; throws for a note that exists only here. */
export function checkedServiceId(id) {
  if (isTemporaryId(id)) throw new Error(NOT_ON_SERVICE_YET)
  return id
}

/** The local state of the account whose caches storage holds now. */
export function createLocalState() {
  // Temporary ids the replay has replaced, and notes refused for good.
  const replacedIds = new Map(Object.entries(readIdMap()))
  const refusedIds = readRefusedIds()
  // Per note: the sequence of its latest save, and per field the latest save that delivered it.
  const saveSequences = new Map()
  const deliveredFields = new Map()
  // Notes that a list read named first while creations were queued, with the time of that read.
  // Only such a note can be one that a queued creation made without its answer coming back: any
  // other note the store holds it knew already, or had as the answer of its own creation.
  const firstListedAt = new Map()

  return {
    // The note the latest `fetchNote` asked for: an answer for another one arriving later is kept
    // in the caches but does not become `currentNote`.
    latestFetchTarget: null,

    /** A note's id as the service knows it, once the replay has created it. */
    resolve: (id) => replacedIds.get(id) ?? id,

    /** The service id of a note; throws for a note that exists only here. */
    serviceId: (id) => checkedServiceId(replacedIds.get(id) ?? id),

    /** Records the service id a creation answered; the caller stores the mapping. */
    replaced(temporaryId, serviceId) {
      replacedIds.set(temporaryId, serviceId)
    },

    isRefused: (id) => refusedIds.has(id),
    refusedIds: () => [...refusedIds],

    /**
     * Marks the note refused or not; answers false when storage would not keep the mark. A mark
     * already made is stored again, as an earlier try may not have been.
     */
    setRefused(id, refused) {
      if (!refused && !refusedIds.has(id)) return true
      if (refused) refusedIds.add(id)
      else refusedIds.delete(id)
      return writeRefusedIds(refusedIds)
    },

    nextSaveSequence(id) {
      const sequence = (saveSequences.get(id) ?? 0) + 1
      saveSequences.set(id, sequence)
      return sequence
    },

    markDelivered(id, sequence, fields) {
      const delivered = deliveredFields.get(id) ?? new Map()
      for (const field of fields) {
        if ((delivered.get(field) ?? -Infinity) < sequence) delivered.set(field, sequence)
      }
      deliveredFields.set(id, delivered)
    },

    /** Per field, the sequence of the latest save of note `id` that delivered it. */
    deliveredFields: (id) => deliveredFields.get(id) ?? new Map(),

    /** Notes a list read names for the first time while a creation is queued, read at `now`. */
    noteListed(list, heldIds, queue, now) {
      if (!queue.some((entry) => entry.action === 'create')) return
      for (const note of list) {
        if (note?.id && !heldIds.has(note.id) && !firstListedAt.has(note.id)) firstListedAt.set(note.id, now)
      }
    },

    /**
     * True when the account's notes held here knew note `id` before `sinceMs` (a time of this
     * device): the store holds it (`isHeld(id)`) or has it as the answer of one of its creations,
     * and no list read first named it later.
     */
    knownBefore(id, sinceMs, isHeld) {
      const listedAt = firstListedAt.get(id)
      if (listedAt !== undefined && !(listedAt < sinceMs)) return false
      return isHeld(id) || [...replacedIds.values()].includes(id)
    },
  }
}
