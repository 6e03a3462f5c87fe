// Room in page storage for what only this device holds. The engine gives the origin a fixed
// quota, shared by the queue of offline changes, another account's set-aside work and the copies
// of notes with unsent changes, and by caches of what the service can send again: the copies of
// opened notes, the tags and the list. The queue comes first: when storage refuses a write of
// unsent work, what can be fetched again is given up for it. And the copies of opened notes stay
// within a budget, the least recently used going first, so that they never fill storage alone.

import { cachedTagsChars, removeCachedTags } from '../stores/tagsCache.js'
import { noteCopies, storedCopyOrder, storedList, storedQueue, storedRefused } from './cacheStorage.js'

/** What the engine lets the origin hold: 10 MiB of UTF-16, keys and values together. */
const STORAGE_QUOTA_CHARS = 5242880
/** What the copies of opened notes may take in all: a quarter of the quota. */
export const NOTE_COPY_BUDGET_CHARS = STORAGE_QUOTA_CHARS / 4
/**
 * Room made beyond what a refused write needs (about three notes of 40 KB), so that the writes
 * after it find room too, rather than storage being found full again at every save.
 */
const ROOM_MARGIN_CHARS = 131072

export const NOT_KEPT_STORAGE_FULL = 'Not saved: storage is full. The text stays here, and the next save tries again.'

/** The failure of a change that storage could not keep: nothing holds it but the page. */
export function notKeptStorageFull() {
  const error = new Error(NOT_KEPT_STORAGE_FULL)
  error.notKept = true
  return error
}

export const isNotKept = (error) => error?.notKept === true

/**
 * The ids of `present` copies in the order they are given up: first those `order` does not name
 * (stored by an earlier version, or by another page since the order was written), then the
 * order's, least recently used first.
 */
export function evictionOrder(present, order) {
  const rank = new Map(order.map((id, position) => [id, position]))
  const unknown = present.filter((id) => !rank.has(id))
  const known = present.filter((id) => rank.has(id)).sort((a, b) => rank.get(a) - rank.get(b))
  return [...unknown, ...known]
}

/** The order after the `touched` ids (oldest touch first) were used again. */
export function touchedOrder(order, touched) {
  const again = new Set(touched)
  return [...order.filter((id) => !again.has(id)), ...touched]
}

const NOTHING = Object.freeze({ copies: [], tags: false, list: false, freed: 0 })

/**
 * What to give up for `chars` more characters, from `copies` (each {id, chars}, in the order they
 * go) and the characters of the tags and the list: copies until the margin beyond `chars` is
 * free, then the tags and then the list, each only while `chars` is not reached. When all of it
 * would not reach `chars`, nothing: caches given up in vain would only be missed offline.
 */
export function roomPlan({ copies, tagsChars, listChars }, chars, margin = ROOM_MARGIN_CHARS) {
  const plan = { copies: [], tags: false, list: false, freed: 0 }
  for (const copy of copies) {
    if (plan.freed >= chars + margin) break
    plan.copies.push(copy.id)
    plan.freed += copy.chars
  }
  if (plan.freed < chars && tagsChars > 0) {
    plan.tags = true
    plan.freed += tagsChars
  }
  if (plan.freed < chars && listChars > 0) {
    plan.list = true
    plan.freed += listChars
  }
  return plan.freed >= chars ? plan : NOTHING
}

/** The ids of `copies` (each {id, chars}, in the order they go) to give up so the rest fit `budget`. */
export function overBudget(copies, budget) {
  let total = copies.reduce((sum, copy) => sum + copy.chars, 0)
  const given = []
  for (const copy of copies) {
    if (total <= budget) break
    given.push(copy.id)
    total -= copy.chars
  }
  return given
}

/**
 * The copies that may be given up, each {id, chars}, in the order they go: every copy but those
 * of queued or refused notes and those `keep(id)` holds on to.
 */
function copiesThatMayGo(keep, order) {
  const unsent = new Set([...storedQueue.read().map((entry) => entry?.noteId), ...storedRefused.read()])
  return evictionOrder(noteCopies.ids(), order)
    .filter((id) => !unsent.has(id) && !keep(id))
    .map((id) => ({ id, chars: noteCopies.chars(id) }))
}

const storedOrder = () => storedCopyOrder.read()

/**
 * Gives up what can be fetched again for `chars` more characters, never a copy `keep(id)` holds
 * on to; `order()` answers the ids of copies, least recently used first. Answers the plan it
 * carried out.
 */
function giveUpRoom(chars, { keep = () => false, order = storedOrder } = {}) {
  const plan = roomPlan({ copies: copiesThatMayGo(keep, order()), tagsChars: cachedTagsChars(), listChars: storedList.chars() }, chars)
  for (const id of plan.copies) noteCopies.remove(id)
  if (plan.tags) removeCachedTags()
  if (plan.list) storedList.remove()
  return plan
}

/**
 * A write of unsent work, `write()` answering whether storage took it, that needs `chars` more
 * characters: when storage refuses, what can be fetched again is given up (`options` as for
 * `giveUpRoom`) and it is tried once more. Answers whether it was written, and the plan when
 * room had to be made.
 */
export function writeKeeping(write, chars, options) {
  if (write()) return { written: true, plan: null }
  const plan = giveUpRoom(chars, options)
  return { written: plan.freed > 0 && write(), plan }
}

/**
 * Gives up the least recently used copies that may go until those left take at most the budget;
 * answers the characters those left take.
 */
export function holdCopyBudget({ keep = () => false, order = storedOrder } = {}, budget = NOTE_COPY_BUDGET_CHARS) {
  const copies = copiesThatMayGo(keep, order())
  const given = new Set(overBudget(copies, budget))
  for (const id of given) noteCopies.remove(id)
  return copies.reduce((sum, copy) => (given.has(copy.id) ? sum : sum + copy.chars), 0)
}
