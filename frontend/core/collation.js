let warmUpStarted = false

/**
 * Has a worker load the engine's collation data, once per page, ahead of the first notebook
 * order: the first collator of the process loads it, which takes longer than a frame.
 */
export function warmUpCollation() {
  if (warmUpStarted) return
  warmUpStarted = true
  new Worker(new URL('./collationWarmup.js', import.meta.url), { type: 'module' })
}
