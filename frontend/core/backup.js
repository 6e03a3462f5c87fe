// The backup file: every notebook, note and tag of the account in one JSON text, written and read
// back through the host's dialogs and text files. The file is outside input: its ids serve only as
// keys of the old-to-new map and its texts go to the service as they are.
import { notesEndpoints, paths, tagsEndpoints } from './endpoints.js'
import { isRecord } from './helpers.js'

export const BACKUP_FILTERS = Object.freeze([Object.freeze({ name: 'JSON Files', extensions: Object.freeze(['json']) })])
export const MISSING_NOTES = 'Invalid backup file: missing notes array'
export const EXPORT_FALLBACK = 'Failed to create backup'
export const IMPORT_FALLBACK = 'Failed to restore backup'
// More full-record requests at once would only wait in the engine's per-host queue while their
// time limits run.
export const FULL_RECORD_LIMIT = 6

const pad = (number, width) => String(number).padStart(width, '0')

/** "velnor-backup-2025-03-05.json" for a backup made on 5 March 2025, local time. */
export function backupFileName(date = new Date()) {
  return `velnor-backup-${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1, 2)}-${pad(date.getDate(), 2)}.json`
}

export function buildBackup(notes, tags, date = new Date()) {
  return { exported_at: date.toISOString(), app: 'Velnor', version: 1, notes, tags }
}

/** Two blanks per level and no line end after the closing brace. */
export const serializeBackup = (backup) => JSON.stringify(backup, null, 2)

/** The notes and tags of a backup text; throws the parser's error or the missing-notes one. */
export function parseBackup(text) {
  const parsed = JSON.parse(text)
  if (!isRecord(parsed) || !Array.isArray(parsed.notes)) throw new Error(MISSING_NOTES)
  return { notes: parsed.notes, tags: Array.isArray(parsed.tags) ? parsed.tags : [] }
}

/** The file's entries in creation order: notebooks first, then the rest, each in file order. */
export function importPlan(notes) {
  const notebooks = notes.filter((entry) => isRecord(entry) && entry.type === 'folder')
  const others = notes.filter((entry) => !isRecord(entry) || entry.type !== 'folder')
  return { notebooks, notes: others, total: notes.length }
}

export const entryTitle = (entry) => (typeof entry?.title === 'string' && entry.title !== '' ? entry.title : 'Untitled')
const entryContent = (entry) => (typeof entry?.content === 'string' ? entry.content : '')

/** Runs `task` over `items` with at most `limit` running at once; the results keep the order. */
export async function mapInOrder(items, limit, task) {
  const results = new Array(items.length)
  let next = 0
  async function worker() {
    while (next < items.length) {
      const index = next++
      results[index] = await task(items[index], index)
    }
  }
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker))
  return results
}

export const exportLine = (count, missed) =>
  missed > 0
    ? `Backup saved — ${count} notes exported; ${missed} could not be fetched in full`
    : `Backup saved — ${count} notes exported`

export const importLine = (restored, failed) =>
  failed > 0 ? `Restored ${restored} items from backup; ${failed} failed` : `Restored ${restored} items from backup`

/**
 * The backup object of the account behind `api`: the note list, the tags, then each full record
 * (its list entry when that fetch fails). `missed` holds the ids that were not fetched in full.
 */
export async function collectBackup(api, now = () => new Date()) {
  const notes = notesEndpoints(api)
  const list = await notes.list()
  const tags = await tagsEndpoints(api).list()
  const missed = []
  // Each full record takes its list entry's place as it arrives, so that ten thousand notes are
  // not held twice while the rest come in.
  await mapInOrder(list, FULL_RECORD_LIMIT, async (entry, index) => {
    try {
      list[index] = await notes.get(entry?.id)
    } catch {
      missed.push(entry?.id)
    }
  })
  return { backup: buildBackup(list, tags, now()), missed }
}

/**
 * The backup text of the account behind `api`, made once, with the count of its notes and the
 * ids not fetched in full. Only the text outlives the call: the records are not held while the
 * host writes it.
 */
export async function backupText(api, now = () => new Date()) {
  const { backup, missed } = await collectBackup(api, now)
  return { text: serializeBackup(backup), count: backup.notes.length, missed }
}

/**
 * Creates every tag, notebook and note of a parsed backup anew through `api`, one request at a
 * time. `progress` gets the text before each item, `report` each failed item. Answers the count
 * of notebooks and notes created and of everything that failed.
 */
export async function restoreBackup(api, { notes, tags }, { progress = () => {}, report = () => {} } = {}) {
  const tagApi = tagsEndpoints(api)
  const notesApi = notesEndpoints(api)
  const tagIds = new Map()
  const noteIds = new Map()
  let restored = 0
  let failed = 0
  const fail = (what, title, error) => {
    failed += 1
    report(what, title, error)
  }

  for (const tag of tags) {
    const name = isRecord(tag) ? tag.name : undefined
    progress(`Creating tag: ${name ?? ''}...`)
    if (typeof name !== 'string') {
      fail('tag', String(name), new Error('no name'))
      continue
    }
    try {
      const created = await tagApi.create({ name, color: tag.color ?? null })
      if (tag.id != null) tagIds.set(tag.id, created.id)
    } catch (creationError) {
      // Most often the name exists already: link to that tag. A failed look-up ends the import.
      const existing = await tagApi.list()
      const match = existing.find((other) => other?.name === name)
      if (match && tag.id != null) tagIds.set(tag.id, match.id)
      else if (!match) fail('tag', name, creationError)
    }
  }

  const plan = importPlan(notes)
  let position = 0
  for (const entry of plan.notebooks) {
    position += 1
    const title = entryTitle(entry)
    progress(`Importing notebook ${position}/${plan.total}: ${title}...`)
    try {
      const created = await notesApi.create({ title, content: entryContent(entry), type: 'folder' })
      if (entry.id != null) noteIds.set(entry.id, created.id)
      restored += 1
    } catch (error) {
      fail('notebook', title, error)
    }
  }

  for (const entry of plan.notes) {
    position += 1
    const title = entryTitle(entry)
    progress(`Importing note ${position}/${plan.total}: ${title}...`)
    if (!isRecord(entry)) {
      fail('note', title, new Error('not a note record'))
      continue
    }
    const parent = entry.parent_id != null && noteIds.has(entry.parent_id) ? noteIds.get(entry.parent_id) : null
    let created
    try {
      created = await notesApi.create({ title, content: entryContent(entry), type: entry.type ?? 'note', parent_id: parent })
    } catch (error) {
      fail('note', title, error)
      continue
    }
    if (entry.id != null) noteIds.set(entry.id, created.id)
    restored += 1
    if (!Array.isArray(entry.tags)) continue
    for (const link of entry.tags) {
      if (!isRecord(link) || link.id == null || !tagIds.has(link.id)) continue
      try {
        await api.post(paths.noteTag(created.id, tagIds.get(link.id)), {})
      } catch (error) {
        fail('tag link', title, error)
      }
    }
  }
  return { restored, failed }
}
