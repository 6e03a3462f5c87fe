// The Markdown view's block-by-block rendering with the real cleaning in Chromium: for every
// case and after every random edit it gives what rendering and cleaning the whole source gives.
import assert from 'node:assert/strict'
import { after, before, test } from 'node:test'
import { SOURCES, editSeries, tableSeries } from '../web/support/markdownEdits.js'
import { harnessPage } from './support/session.mjs'
import { startTestBed } from './support/setup.mjs'

let bed
let page
before(async () => {
  bed = await startTestBed({ app: false, harness: true })
  ;({ page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url))
})
after(() => bed?.close())

// Renders each source in turn with one renderer and answers the first that differs.
const firstDifference = (sources) =>
  page.evaluate((list) => {
    const { cleanHtml, converters } = window.core
    const render = converters.createBlockRenderer(cleanHtml)
    for (const source of list) {
      const blocks = render(source)
      const whole = cleanHtml(converters.markdownToHtml(source))
      if (blocks !== whole) return { source, blocks, whole }
    }
    return null
  }, sources)

test('every case, twice, gives the whole result', async () => {
  const sources = SOURCES.flatMap(([, markdown]) => [markdown, markdown])
  assert.equal(await firstDifference(sources), null)
})

test('series of random edits give the whole result after each edit', async () => {
  for (const seed of [1, 2, 3, 4]) assert.equal(await firstDifference(editSeries(seed, 300)), null, `seed ${seed}`)
  for (const seed of [5, 6]) assert.equal(await firstDifference(editSeries(seed, 300, { withHtml: false })), null, `seed ${seed} without raw HTML`)
})

test('a long table edited row by row gives the whole result after each edit', async () => {
  assert.equal(await firstDifference(tableSeries()), null)
})
