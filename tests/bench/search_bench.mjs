#!/usr/bin/env node
// The search dialog in Debian's Chromium on the built app, against the fake notes service: a
// reply of 2,000 matching notes (about 10 MB of JSON) from its arrival (its whole body read into
// the page as text) to the rows shown and painted: the reply's parse, the order of its notes, the
// snippets and the render of 20 rows. The time the body takes from the network to the page (from
// its last byte off the network, its resource timing) is printed beside it: on a loaded machine
// the move of 10 MB between Chromium's processes is the larger part, and none of it is the app's.
// The same figure for a reply of 20 small notes shows what the dialog itself costs at the time.
//
//   node tests/bench/search_bench.mjs
import { launchBrowser } from '../e2e/support/browser.mjs'
import { appDist } from '../e2e/support/builds.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from '../e2e/support/session.mjs'
import { startStaticServer } from '../e2e/support/staticServer.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'

const RUNS = 15
const QUERY = 'harbour'

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

const appServer = await startStaticServer(appDist())
const service = await startFakeNotesService()
const browser = await launchBrowser()

/** About `bytes` of note HTML with the query once, `at` characters of text in. */
function bodyOf(index, bytes, at) {
  const sentence = `<p>Paragraph of note ${index} with a few ordinary words &amp; a reference in it.</p>`
  const before = Math.max(1, Math.floor(at / sentence.length))
  const parts = Array.from({ length: Math.max(before + 1, Math.ceil(bytes / sentence.length)) }, () => sentence)
  parts.splice(before, 0, `<p>Meet at the ${QUERY} gate.</p>`)
  return parts.join('')
}

async function measure(count, bytesPerNote) {
  const account = addAccount(service)
  const folders = Array.from({ length: 20 }, (_, i) => service.data.makeNote(account.user.id, { type: 'folder', title: `Notebook ${i}` }))
  for (let i = 0; i < count; i += 1) {
    service.data.makeNote(account.user.id, {
      // One in ten matches by title too, so the reply is reordered.
      title: i % 10 === 0 ? `${QUERY} plan ${i}` : `Note ${i}`,
      content: bodyOf(i, bytesPerNote, (i * 37) % bytesPerNote),
      parent_id: i % 3 === 0 ? null : folders[i % folders.length].id,
    })
  }
  const matching = service.data.notesOf(account.user.id).filter((note) => `${note.title} ${note.content}`.includes(QUERY))
  const bytes = JSON.stringify(matching.map((note) => service.data.publicNote(note))).length
  const { context, page } = await preparedPage(browser, appServer.url, sessionStorageFor(service, account))
  // The transport reads every reply as text before it parses it: the end of that read is the
  // reply's arrival. The rows' paint is the frame after the first result row appears.
  await context.addInitScript(() => {
    const readText = Response.prototype.text
    Response.prototype.text = async function () {
      const text = await readText.call(this)
      if (this.url.includes('search=')) window.__arrived = performance.now()
      return text
    }
    const observer = new MutationObserver(() => {
      if (window.__painted !== undefined || window.__waiting) return
      if (!document.querySelector('.search-dialog .search-result')) return
      window.__waiting = true
      requestAnimationFrame(() =>
        setTimeout(() => {
          window.__painted = performance.now()
        }, 0),
      )
    })
    observer.observe(document, { childList: true, subtree: true })
  })
  await page.goto(appServer.url + '/')
  await page.locator('.velnor-layout .notes-area').waitFor()
  await page.waitForFunction(() => !document.querySelector('.notes-area .tree-loading'), null, { timeout: 60000 })

  const times = []
  const moves = []
  let rows = 0
  for (let run = 0; run < RUNS; run += 1) {
    await page.evaluate(() => {
      performance.clearResourceTimings()
      delete window.__arrived
      delete window.__painted
      delete window.__waiting
    })
    await page.keyboard.press('Control+k')
    await page.locator('.search-dialog .search-field').fill(QUERY)
    await page.waitForFunction(() => window.__painted !== undefined, null, { timeout: 60000 })
    const figures = await page.evaluate(() => {
      const [reply] = performance.getEntriesByType('resource').filter((entry) => entry.name.includes('search='))
      return {
        took: window.__painted - window.__arrived,
        moved: window.__arrived - reply.responseEnd,
        rows: document.querySelectorAll('.search-dialog .search-result').length,
      }
    })
    times.push(figures.took)
    moves.push(figures.moved)
    rows = figures.rows
    await page.keyboard.press('Escape')
    await page.locator('.search-overlay').waitFor({ state: 'detached' })
  }
  await context.close()
  console.log(`search reply of ${count} matching notes (${(bytes / 1048576).toFixed(2)} MiB of JSON), ${rows} rows shown`)
  console.log(`  reply arrived to rows painted: median ${median(times).toFixed(1)} ms, slowest ${Math.max(...times).toFixed(1)} ms (${RUNS} searches; target under 100 ms)`)
  console.log(`  last byte off the network to the body read in the page: median ${median(moves).toFixed(1)} ms`)
}

await measure(2000, 5200)
await measure(20, 200)
await browser.close()
await Promise.all([service.close(), appServer.close()])
