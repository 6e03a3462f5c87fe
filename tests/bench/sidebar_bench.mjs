#!/usr/bin/env node
// The main layout's sidebar with 10,000 cached notes (1,000 at the root, the rest in 300 collapsed
// notebooks), in Debian's Chromium on the built app: the time from the navigation's start to the
// sidebar painted with the cached list, and the time from one note's title changing in the store
// to the sidebar showing it. The paint is taken as the task after the next frame (which also counts
// whatever the page itself runs first after that frame) and as the browser's own record of when it
// painted the first row (Element Timing). The same figures for 40 notes show what the app's own start
// costs on the machine at the time.
//
// The program starts the app in a fresh page, so each load here is a new page's navigation: the
// page reads web storage from the browser as a start does, and has no previous page to unload. The
// figures of reloading the loaded page (its unload included, its storage already read) follow.
// In a fresh page the first read of web storage takes all of it from the browser, the cached list
// too: its time is printed apart.
//
//   node tests/bench/sidebar_bench.mjs
import { launchBrowser } from '../e2e/support/browser.mjs'
import { appDist } from '../e2e/support/builds.mjs'
import { BLANK_PATH, startStaticServer } from '../e2e/support/staticServer.mjs'
import { installBridgeStub } from '../e2e/support/bridgeStub.mjs'
import { cachedNote } from './support/cachedNotes.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

const LOAD_RUNS = 15
const EDIT_RUNS = 41

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const server = await startStaticServer(appDist())
const browser = await launchBrowser()

function printLoads(kind, loads) {
  console.log(`  ${kind}:`)
  console.log(`    navigation to the sidebar painted: median ${median(loads.map((l) => l.painted)).toFixed(0)} ms (${LOAD_RUNS} loads; target under 300 ms)`)
  const rowPaints = loads.map((l) => l.rowsPainted).filter((time) => time !== undefined)
  const rowPaint = rowPaints.length ? `median ${median(rowPaints).toFixed(0)} ms of ${rowPaints.length} loads` : 'not recorded'
  console.log(`      (the first row's paint as the browser records it: ${rowPaint})`)
  console.log(`    navigation to every row in place:  median ${median(loads.map((l) => l.complete)).toFixed(0)} ms`)
  console.log(`    of it, the page's first read of web storage: median ${median(loads.map((l) => l.firstRead)).toFixed(0)} ms`)
}

async function measure(count, rootCount, notebookCount) {
  const context = await browser.newContext({ viewport: { width: 1400, height: 900 } })
  await context.addInitScript(installBridgeStub)
  // The page's first read of web storage, in which the browser hands the page all of it.
  await context.addInitScript(() => {
    const getItem = Storage.prototype.getItem
    Storage.prototype.getItem = function (key) {
      if (window.__firstStorageRead !== undefined) return getItem.call(this, key)
      const started = performance.now()
      const value = getItem.call(this, key)
      window.__firstStorageRead = performance.now() - started
      return value
    }
  })
  // Records the frame after the sidebar first shows a window's worth of rows, and the frame after
  // it holds every notebook and root note.
  await context.addInitScript((allRows) => {
    const afterNextFrame = (name) => requestAnimationFrame(() => setTimeout(() => (window[name] = performance.now()), 0))
    const observer = new MutationObserver(() => {
      const rows = document.querySelectorAll('.notes-area .tree-row').length
      if (rows >= Math.min(30, allRows) && window.__sidebarShown === undefined) {
        window.__sidebarShown = true
        // The browser's own record of when it painted the rows: the first row's text.
        document.querySelector('.notes-area .tree-row .row-label').setAttribute('elementtiming', 'rows')
        afterNextFrame('__sidebarPainted')
      }
      if (rows < allRows) return
      observer.disconnect()
      afterNextFrame('__sidebarComplete')
    })
    observer.observe(document, { childList: true, subtree: true })
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) {
        if (entry.identifier === 'rows') window.__rowsPainted = entry.renderTime || entry.loadTime
      }
    }).observe({ type: 'element', buffered: true })
  }, rootCount + notebookCount)
  const page = await context.newPage()

  const notebooks = Array.from({ length: notebookCount }, (_, i) =>
    cachedNote(i, { title: `Notebook ${i}`, type: 'folder', is_default: i === 0 }),
  )
  const notes = [...notebooks]
  for (let i = notebookCount; i < count; i += 1) {
    const inNotebook = i >= notebookCount + rootCount
    notes.push(cachedNote(i, { parent_id: inNotebook ? notebooks[i % notebookCount].id : null, is_pinned: i % 997 === 0 }))
  }
  const list = JSON.stringify(notes)

  await page.goto(server.url + BLANK_PATH)
  await page.evaluate(
    ({ list, verifiedAt, keys }) => {
      const payload = btoa(JSON.stringify({ sub: 'bench-user', exp: Math.floor(Date.now() / 1000) + 86400 }))
      // An address that refuses at once: the sidebar shows the cached list.
      localStorage.setItem(keys.serverUrl, 'http://127.0.0.1:9')
      localStorage.setItem(keys.accessToken, `e30.${payload.replace(/=+$/, '')}.sig`)
      localStorage.setItem(keys.refreshToken, 'bench-refresh')
      localStorage.setItem(keys.user, JSON.stringify({ id: 'bench-user', email: 'bench@velnor.example', display_name: 'Bench', email_verified_at: verifiedAt }))
      localStorage.setItem(keys.cacheOwner, 'bench-user')
      localStorage.setItem(keys.cachedNotes, list)
    },
    { list, verifiedAt: cachedNote(0).created_at, keys: StorageKeys },
  )

  // A load until its sidebar is complete: the figures the page recorded.
  async function load(target) {
    await target.goto(server.url + '/')
    await target.waitForFunction(() => window.__sidebarComplete !== undefined, null, { timeout: 60000 })
    // The browser may record no paint for the row (its text not yet drawn in the page's font).
    await target.waitForFunction(() => window.__rowsPainted !== undefined, null, { timeout: 5000 }).catch(() => {})
    return target.evaluate(() => ({
      painted: window.__sidebarPainted,
      rowsPainted: window.__rowsPainted,
      complete: window.__sidebarComplete,
      firstRead: window.__firstStorageRead,
    }))
  }

  // A first load, not counted, fills the HTTP cache. The fresh pages come first, with that page
  // left on an empty page of the origin, as a start of the program meets no other page of the app
  // at work; then the reloads, each leaving the loaded page.
  await load(page)
  await page.goto(server.url + BLANK_PATH)
  const starts = []
  for (let run = 0; run < LOAD_RUNS; run += 1) {
    const fresh = await context.newPage()
    starts.push(await load(fresh))
    await fresh.close()
  }
  await load(page)
  const reloads = []
  for (let run = 0; run < LOAD_RUNS; run += 1) reloads.push(await load(page))

  // One root note's title changes the way the store changes it (its entry replaced): the time
  // until the sidebar's DOM holds the new title.
  const edits = await page.evaluate(async (runs) => {
    const notes = document.getElementById('app').__vue_app__.config.globalProperties.$pinia.state.value.notes
    const rootIndex = notes.notes.findIndex((note) => note.type === 'note' && !note.parent_id && !note.is_pinned)
    const times = []
    for (let run = 0; run < runs; run += 1) {
      const title = `Renamed ${run}`
      const shown = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          observer.disconnect()
          resolve(performance.now())
        })
        observer.observe(document.querySelector('.notes-area'), { childList: true, subtree: true, characterData: true })
      })
      const started = performance.now()
      notes.notes[rootIndex] = { ...notes.notes[rootIndex], title }
      const ended = await shown
      const row = document.querySelector(`.notes-area .note-row[data-note-id="${notes.notes[rootIndex].id}"]`)
      if (row?.textContent.trim() !== title) throw new Error('the sidebar did not show the new title')
      times.push(ended - started)
      await new Promise((resolve) => setTimeout(resolve, 20))
    }
    return times
  }, EDIT_RUNS)

  await context.close()
  const label = `${count} cached notes (${rootCount} at the root, ${notebookCount} collapsed notebooks; ${(list.length / 1048576).toFixed(2)} MiB of JSON)`
  console.log(`sidebar with ${label}`)
  printLoads('a fresh page, as the program starts', starts)
  printLoads('reloading the loaded page', reloads)
  console.log(`  one title changed to it shown:     median ${median(edits).toFixed(1)} ms (${EDIT_RUNS} changes; target under 16 ms)`)
}

await measure(10000, 1000, 300)
await measure(40, 30, 5)
await browser.close()
await server.close()
