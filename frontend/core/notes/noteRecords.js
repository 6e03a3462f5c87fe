// A note made without a connection carries "temp_" and a UUID until the service has created it.
export const TEMP_ID_PREFIX = 'temp_'

export const isTemporaryId = (id) => typeof id === 'string' && id.startsWith(TEMP_ID_PREFIX)

/** @typedef {import('../records.js').Note} Note */

// The fields a replayed creation and a replayed update send.
export const CREATE_FIELDS = ['title', 'content', 'parent_id', 'type', 'icon']
export const UPDATE_FIELDS = ['title', 'content', 'icon', 'cover_image', 'is_pinned', 'sort_order']

export const nowIso = () => new Date().toISOString()

export function pick(record, fields) {
  const picked = {}
  for (const field of fields) {
    if (record[field] !== undefined) picked[field] = record[field]
  }
  return picked
}

/**
 * The local record of a note created while the service could not be reached.
 * @returns {Note}
 */
export function makeTemporaryNote(fields, { now = nowIso(), uuid = crypto.randomUUID() } = {}) {
  return {
    id: TEMP_ID_PREFIX + uuid,
    title: fields.title,
    content: fields.content || '',
    parent_id: fields.parent_id || null,
    type: fields.type,
    icon: fields.icon || null,
    cover_image: null,
    is_pinned: false,
    is_archived: false,
    is_public: false,
    share_token: null,
    has_share_password: false,
    sort_order: 0,
    version: 1,
    user_id: null,
    is_default: false,
    created_at: now,
    updated_at: now,
  }
}

/**
 * A local change laid over the note it changes. The version stays the base's, so an offline copy
 * never claims a revision the service has not made. Without any base, the changed fields alone
 * make the record, so that the change itself is kept.
 */
export function mergeLocalChange(base, noteId, fields, now = nowIso()) {
  if (!base) return { ...fields, id: noteId, updated_at: now }
  const merged = { ...base, ...fields, id: noteId, updated_at: now, version: base.version }
  // A new change of a refused note is a new attempt: the refusal no longer speaks for it.
  if (merged.syncError !== undefined) delete merged.syncError
  return merged
}

/**
 * The fields of a failed save that still need keeping: those no later save of the same note
 * (a higher `sequence`) has delivered. `deliveredAt` maps a field to the sequence of the latest
 * save that delivered it.
 */
export function fieldsNotDeliveredLater(fields, sequence, deliveredAt) {
  const kept = {}
  for (const [field, value] of Object.entries(fields)) {
    if (!((deliveredAt.get(field) ?? -Infinity) > sequence)) kept[field] = value
  }
  return kept
}

/** True when `fetched` is an older revision than the copy held here, so it must not replace it. */
export function isOlderRevision(fetched, held) {
  return typeof fetched?.version === 'number' && typeof held?.version === 'number' && fetched.version < held.version
}

/** The service's record of a note with unsent local changes, with those changes kept on top. */
export function keepLocalChanges(serviceRecord, localRecord) {
  if (!localRecord) return serviceRecord
  return { ...serviceRecord, ...pick(localRecord, UPDATE_FIELDS), updated_at: localRecord.updated_at ?? serviceRecord.updated_at }
}

/** Whichever of two copies of a note was changed last; the first wins a tie. */
export function newerCopy(first, second) {
  if (!first) return second ?? null
  if (!second) return first
  return Date.parse(second.updated_at) > Date.parse(first.updated_at) ? second : first
}
