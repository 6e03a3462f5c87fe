#!/usr/bin/env node
// The public note page with a 1 MB shared note, in the built app in Debian's Chromium against the
// fake notes service: the time from the reply's last byte to the first cleaned content in the page,
// to its first paint, and to the whole note in the page. The first paint is taken twice: as the task
// after the next frame (which also counts whatever the page itself runs first after that frame), and
// as the browser's own record of when it painted the first block (Element Timing).
//
//   node tests/bench/public_note_bench.mjs
import { addAccount } from '../support/accounts.mjs'
import { preparedPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

const TARGET_BYTES = 1024 * 1024
const RUNS = 7

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

// Editor HTML of the usual kinds, each block a little different.
function block(i) {
  return [
    `<h2>Section ${i}</h2>`,
    `<p>Paragraph ${i} with <strong>bold</strong>, <em>emphasis</em>, <code>inline code</code> and ` +
      `<a href="https://example.com/${i}">a link</a>; some more words to make it a real paragraph of text.</p>`,
    `<ul><li><p>First point ${i}</p></li><li><p>Second point ${i}</p></li></ul>`,
    `<ul data-type="taskList"><li data-type="taskItem" data-checked="false"><label><input type="checkbox"><span></span></label><div><p>Task ${i}</p></div></li></ul>`,
    `<blockquote><p>Quoted line ${i}</p></blockquote>`,
    `<pre><code>const value${i} = ${i} * 2\nconsole.log(value${i})</code></pre>`,
    `<table><tbody><tr><th><p>Key</p></th><th><p>Value</p></th></tr><tr><td><p>k${i}</p></td><td><p>v${i}</p></td></tr></tbody></table>`,
    `<p><a class="note-link" href="/notes/${i}" data-note-id="${i}">Linked note ${i}</a></p>`,
  ].join('')
}

const BLOCK_ELEMENTS = 8

function megabyteNote() {
  const parts = []
  let size = 0
  for (let i = 0; size < TARGET_BYTES; i += 1) {
    const html = block(i)
    parts.push(html)
    size += html.length
  }
  return { html: parts.join(''), topLevel: parts.length * BLOCK_ELEMENTS }
}

const bed = await startTestBed()
try {
  const { user } = addAccount(bed.service)
  const { html: content, topLevel } = megabyteNote()
  const note = bed.service.data.addShared(user.id, { title: 'A long shared note', content })

  const runs = []
  for (let run = 0; run < RUNS; run += 1) {
    const { context, page } = await preparedPage(bed.browser, bed.appUrl, { [StorageKeys.serverUrl]: bed.service.url })
    await context.addInitScript((expected) => {
      const marks = (window.__publicBench = {})
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          if (entry.name.includes('/api/public/notes/')) marks.replyEnd = entry.responseEnd
        }
      }).observe({ type: 'resource', buffered: true })
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) {
          if (entry.identifier === 'first-block') marks.firstBlockPainted = entry.renderTime || entry.loadTime
        }
      }).observe({ type: 'element', buffered: true })
      const observer = new MutationObserver(() => {
        const box = document.querySelector('.public-content')
        if (!box || box.childElementCount === 0) return
        if (!marks.inserted) {
          marks.inserted = performance.now()
          // The browser's own record of when it painted the first block, whatever runs after it.
          box.firstElementChild.setAttribute('elementtiming', 'first-block')
          // The frame after the one that takes the content in has painted it.
          requestAnimationFrame(() =>
            setTimeout(() => {
              marks.painted = performance.now()
            }),
          )
        }
        if (box.childElementCount >= expected) {
          observer.disconnect()
          marks.complete = performance.now()
        }
      })
      observer.observe(document, { childList: true, subtree: true })
    }, topLevel)
    await page.goto(`${bed.appUrl}/public/${note.share_token}`)
    await page.waitForFunction(
      () =>
        window.__publicBench?.painted &&
        window.__publicBench.complete &&
        window.__publicBench.replyEnd &&
        window.__publicBench.firstBlockPainted,
      null,
      { timeout: 120000 },
    )
    runs.push(await page.evaluate(() => window.__publicBench))
    await context.close()
  }

  const shown = runs.map((marks) => marks.inserted - marks.replyEnd)
  const painted = runs.map((marks) => marks.painted - marks.replyEnd)
  const complete = runs.map((marks) => marks.complete - marks.replyEnd)
  const firstBlock = runs.map((marks) => marks.firstBlockPainted - marks.replyEnd)
  console.log(`public note page, one shared note of ${(content.length / 1048576).toFixed(2)} MiB of HTML (built app, Chromium headless)`)
  console.log(`  reply received -> first cleaned content in the page: median ${median(shown).toFixed(1)} ms (${RUNS} page loads)`)
  console.log(`  reply received -> painted:                           median ${median(painted).toFixed(1)} ms, max ${Math.max(...painted).toFixed(1)} ms`)
  console.log(`  reply received -> first block painted (its paint):  median ${median(firstBlock).toFixed(1)} ms`)
  console.log(`  reply received -> the whole note in the page:        median ${median(complete).toFixed(1)} ms`)
} finally {
  await bed.close()
}
