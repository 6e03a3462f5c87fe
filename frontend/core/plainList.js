import { toRaw } from 'vue'

/**
 * The plain array behind a reactive list, with the running effect subscribed to entries being
 * added, removed or replaced but not to any entry's fields. Reading thousands of records through
 * their reactive wrappers costs far more than the work done with them; this suits lists whose
 * owner puts a new record in place of one that changes, as the notes store does.
 */
export function trackedPlainList(list) {
  // Asking the reactive array for an iterator tracks its iteration without reading an entry.
  list.values()
  return toRaw(list)
}
