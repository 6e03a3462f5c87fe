#!/usr/bin/env node
// The note editor on its test page in Debian's Chromium: the time from a key press to the next
// frame while typing at the end of a 50 KB and a 1 MB note, and the time from opening a note to
// its first formula and its first diagram drawn (each library loaded on that first use).
//
//   node tests/bench/editor_bench.mjs
import { openEditor } from '../e2e/support/editorPage.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { noteOfSize } from './support/noteContent.mjs'
import { ms, percentile, recordKeyFrames, typeTimed } from './support/keyFrames.mjs'

const KEYS = 120
const OPEN_RUNS = 5

async function typingLatency(bed, bytes) {
  // Saved a second after the typing stops, as the note page saves.
  const html = noteOfSize(bytes)
  const { context, page } = await openEditor(bed, html, { query: '&saveDelay=1000' })
  try {
    // A long note comes in part by part; the typing measured here is in the whole note, once the
    // last part is in (the note page's benchmark times the keys typed while it comes in).
    const blocks = html.match(/<\/(p|h2)>/g).length
    await page.waitForFunction((count) => window.editorPage.editor().state.doc.childCount >= count, blocks, { timeout: 60000 })
    const dom = await page.evaluateHandle(() => window.editorPage.editor().view.dom)
    await dom.evaluate(recordKeyFrames)
    await page.evaluate(() => window.editorPage.editor().commands.focus('end'))
    return await typeTimed(page, KEYS)
  } finally {
    await context.close()
  }
}

async function firstDrawing(bed, html, selector) {
  const times = []
  for (let run = 0; run < OPEN_RUNS; run += 1) {
    const { context, page } = await openEditor(bed, '<p></p>')
    try {
      times.push(
        await page.evaluate(
          ({ html, selector }) =>
            new Promise((resolve) => {
              const started = performance.now()
              const observer = new MutationObserver(() => {
                if (!document.querySelector(selector)) return
                observer.disconnect()
                resolve(performance.now() - started)
              })
              observer.observe(document.body, { childList: true, subtree: true })
              window.editorPage.setContent(html)
            }),
          { html, selector },
        ),
      )
    } finally {
      await context.close()
    }
  }
  return percentile(times, 0.5)
}

const bed = await startTestBed({ app: false, harness: true })
try {
  const small = await typingLatency(bed, 50 * 1024)
  console.log(`key press to next frame, 50 KB note: median ${ms(small.median)} (target under 16 ms), 95th percentile ${ms(small.p95)}`)
  const large = await typingLatency(bed, 1024 * 1024)
  console.log(`key press to next frame, 1 MB note: median ${ms(large.median)}, 95th percentile ${ms(large.p95)} (target under 50 ms)`)
  const formula = await firstDrawing(bed, '<div data-math-block="" latex="\\int_0^1 x^2\\,dx = \\frac{1}{3}" class="math-block"></div><p></p>', '.formula-rendered .katex')
  console.log(`first formula drawn after opening a note: median of ${OPEN_RUNS} ${ms(formula)} (target under 200 ms)`)
  const diagram = await firstDrawing(bed, '<div data-mermaid="" code="graph TD\n  A-->B\n  B-->C" class="mermaid-block"></div><p></p>', '.diagram-drawing svg')
  console.log(`first diagram drawn after opening a note: median of ${OPEN_RUNS} ${ms(diagram)} (target under 1000 ms)`)
} finally {
  await bed.close()
}
