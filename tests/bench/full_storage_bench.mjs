#!/usr/bin/env node
// Saving a note offline while page storage is full, in Debian's Chromium. The account's list of
// 121 notes of 40 KB is cached (as in a long-used account), and one note with a queued change is
// saved again and again, a word longer each time, with the service unreachable:
// - with room left in storage;
// - with storage filled to within a few characters by copies of opened notes, which a save may
//   give up (the first save makes room, the next ones should find it);
// - with storage filled by keys the app cannot give up and no list (every save is refused).
// For each: the first save, the mean of the saves after it (the page's clock counts in steps of
// 0.1 ms, too coarse for one save), how many were kept (queued with their copy), how many copies
// of opened notes were given up, and the one rewrite of the whole cached list after the saves.
//
//   node tests/bench/full_storage_bench.mjs
import { launchBrowser } from '../e2e/support/browser.mjs'
import { harnessDist } from '../e2e/support/builds.mjs'
import { startStaticServer } from '../e2e/support/staticServer.mjs'
import { fillStorage, measureStorageQuota } from '../support/fullStorage.mjs'
import { cachedNote } from './support/cachedNotes.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

const LISTED = 121
const NOTE_CHARS = 40000
const SAVES = 200

const mean = (values) => values.reduce((sum, value) => sum + value, 0) / values.length

const server = await startStaticServer(harnessDist())
const browser = await launchBrowser()
const page = await browser.newPage()

const body = (i) => `<p>${`Words of note ${i} in a long-used account. `.repeat(NOTE_CHARS / 40).slice(0, NOTE_CHARS - 7)}</p>`
const listed = Array.from({ length: LISTED }, (_, i) => cachedNote(i, { content: body(i) }))
const queued = listed[0]
const opened = Array.from({ length: 40 }, (_, i) => cachedNote(LISTED + i, { content: body(LISTED + i) }))

await page.goto(`${server.url}/__blank`)
const { quota } = await measureStorageQuota(page)

const cases = [
  { name: 'room left', list: true, fill: null },
  { name: 'full of copies of opened notes', list: true, fill: { records: opened } },
  { name: 'full of what cannot be given up', list: false, fill: {} },
]

console.log(`saving a note of ${NOTE_CHARS / 1000} KB offline, ${SAVES} saves per case; quota ${quota} characters`)
for (const { name, list, fill } of cases) {
  await page.goto(`${server.url}/__blank`)
  await page.evaluate(
    ({ notes, note, withList, keys }) => {
      localStorage.clear()
      localStorage.setItem(keys.serverUrl, 'http://127.0.0.1:9')
      localStorage.setItem(keys.cacheOwner, 'bench-user')
      if (withList) localStorage.setItem(keys.cachedNotes, JSON.stringify(notes))
      localStorage.setItem(keys.cachedNotePrefix + note.id, JSON.stringify(note))
      localStorage.setItem(keys.offlineMutations, JSON.stringify([{ action: 'update', noteId: note.id }]))
    },
    { notes: listed, note: queued, withList: list, keys: StorageKeys },
  )
  const filled = fill ? await fillStorage(page, { quota, ...fill }) : null
  await page.goto(`${server.url}/`)
  await page.waitForFunction(() => window.coreReady === true)
  const run = await page.evaluate(
    async ({ id, content, saves, fillIds, keys }) => {
      const store = core.useNotesStore()
      const times = []
      let kept = 0
      for (let i = 1; i <= saves; i += 1) {
        const text = content.replace('</p>', `${' word'.repeat(i)}</p>`)
        const started = performance.now()
        try {
          await store.updateNote(id, { content: text })
        } catch {
          // Refused: counted below as not kept.
        }
        times.push(performance.now() - started)
        const queue = JSON.parse(localStorage.getItem(keys.offlineMutations) ?? '[]')
        const copy = JSON.parse(localStorage.getItem(keys.cachedNotePrefix + id) ?? 'null')
        if (queue.some((entry) => entry.noteId === id) && copy?.content === text) kept += 1
      }
      const givenUp = fillIds.filter((fillId) => localStorage.getItem(keys.cachedNotePrefix + fillId) === null).length
      const started = performance.now()
      window.dispatchEvent(new PageTransitionEvent('pagehide'))
      return { times, kept, givenUp, listWrite: performance.now() - started }
    },
    { id: queued.id, content: queued.content, saves: SAVES, fillIds: filled?.ids ?? [], keys: StorageKeys },
  )
  const [first, ...rest] = run.times
  const free = filled ? `${filled.free} characters free` : 'room left'
  const copies = filled?.ids.length ? `, ${run.givenUp} of ${filled.ids.length} copies given up` : ''
  console.log(`  ${name} (${free}):`)
  console.log(`    first save ${first.toFixed(1)} ms, then ${mean(rest).toFixed(3)} ms each; ${run.kept} of ${SAVES} kept${copies}`)
  console.log(`    the list's rewrite after them: ${run.listWrite.toFixed(1)} ms`)
}

await browser.close()
await server.close()
