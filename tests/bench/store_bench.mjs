#!/usr/bin/env node
// The notes store with 10,000 notes in the offline cache, in Debian's Chromium: the time from the
// store's first use to its list being loaded from the cache, and the time to apply one edit of a
// note whose earlier change is still queued (merged, cached and re-queued locally), and the
// one rewrite of the whole cached list that follows a run of edits.
//
//   node tests/bench/store_bench.mjs
import { launchBrowser } from '../e2e/support/browser.mjs'
import { harnessDist } from '../e2e/support/builds.mjs'
import { startStaticServer } from '../e2e/support/staticServer.mjs'
import { cachedNote } from './support/cachedNotes.mjs'
import { writeStorage } from '../support/stores.mjs'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

const NOTES = 10000
const LOAD_RUNS = 7
const EDIT_RUNS = 200

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const server = await startStaticServer(harnessDist())
const browser = await launchBrowser()
const page = await browser.newPage()

const stamp = new Date().toISOString()
const notes = Array.from({ length: NOTES }, (_, i) =>
  cachedNote(i, {
    content: `<p>Line of text number ${i} in a cached note with some words in it.</p><p>And a second paragraph.</p>`,
    parent_id: i % 10 === 0 ? null : 'folder-id',
    created_at: stamp,
    updated_at: stamp,
  }),
)
const list = JSON.stringify(notes)

await page.goto(`${server.url}/__blank`)
const queuedNote = notes[NOTES / 2]
await writeStorage(page, {
  [StorageKeys.serverUrl]: 'http://127.0.0.1:9',
  [StorageKeys.cacheOwner]: 'bench-user',
  [StorageKeys.cachedNotes]: list,
  [cachedNoteKey(queuedNote.id)]: JSON.stringify(queuedNote),
  [StorageKeys.offlineMutations]: JSON.stringify([{ action: 'update', noteId: queuedNote.id }]),
})

const loads = []
for (let run = 0; run < LOAD_RUNS; run += 1) {
  await page.goto(`${server.url}/`)
  await page.waitForFunction(() => window.coreReady === true)
  loads.push(
    await page.evaluate(() => {
      const started = performance.now()
      const store = core.useNotesStore()
      if (store.notes.length === 0) throw new Error('the cache did not load')
      return performance.now() - started
    }),
  )
}

const edits = await page.evaluate(async ({ runs, queueKey }) => {
  const store = core.useNotesStore()
  const queued = JSON.parse(localStorage.getItem(queueKey))[0].noteId
  const times = []
  for (let i = 0; i < runs; i += 1) {
    const started = performance.now()
    await store.updateNote(queued, { content: `<p>edit ${i}</p>` })
    times.push(performance.now() - started)
  }
  const queue = JSON.parse(localStorage.getItem(queueKey))
  if (queue.length !== 1) throw new Error('the queue should still hold one entry')
  // The list itself is rewritten once, a moment after the last edit: that write, on its own.
  const started = performance.now()
  window.dispatchEvent(new PageTransitionEvent('pagehide'))
  return { times, listWrite: performance.now() - started }
}, { runs: EDIT_RUNS, queueKey: StorageKeys.offlineMutations })

console.log(`notes store with ${NOTES} cached notes (${(list.length / 1048576).toFixed(2)} MiB of JSON)`)
console.log(`  load the list from the cache: median ${median(loads).toFixed(1)} ms (${LOAD_RUNS} page loads)`)
console.log(`  apply one queued edit:        median ${median(edits.times).toFixed(1)} ms (${EDIT_RUNS} edits)`)
console.log(`  the list's coalesced rewrite: ${edits.listWrite.toFixed(1)} ms (once after a run of edits)`)

await browser.close()
await server.close()
