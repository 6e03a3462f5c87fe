// The note page's Markdown view and .md export in the built app against the fake service, on
// stored content nobody types: form controls named like the DOM properties the converter walks,
// a conversion that throws, and the XSS vectors of the corpus.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { goTo } from '../support/stores.mjs'
import { POLL, notePage as openNotePage } from './support/notePage.mjs'
import { openNotePage as openNotePageWith, shownNote } from './support/notePageApp.mjs'
import { startTestBed } from './support/setup.mjs'
import { installSentinels, scriptLeftIn, xssVectors } from './support/xssVectors.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => bed.service.switches.clear())

const SOURCE = 'textarea[placeholder="Write markdown here..."]'

/** `work`'s outcome, or a failure naming `what` when the page has not answered within `ms`. */
async function within(ms, what, work) {
  let timer
  const late = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what}: no answer within ${ms} ms`)), ms)
  })
  try {
    return await Promise.race([work, late])
  } finally {
    clearTimeout(timer)
  }
}

/** Switches the view on and answers the Markdown it shows, once it shows Markdown within a second. */
async function markdownShown(page) {
  await page.locator('[title="Toggle Markdown source"]').click()
  return within(
    1000,
    'the Markdown view',
    page
      .waitForFunction((selector) => {
        const field = document.querySelector(selector)
        return field && !field.readOnly && { value: field.value }
      }, SOURCE, POLL)
      .then((handle) => handle.jsonValue()),
  )
}

/** Exports the note as Markdown to `path` and answers the text written. */
async function exportedMarkdown(page, path) {
  await page.evaluate((answer) => window.__bridge.dialogs.push(answer), path)
  await page.locator('[title="Export"]').click()
  await page.getByRole('menuitem', { name: 'Markdown (.md)' }).click()
  await page.waitForFunction((file) => file in window.__bridge.files, path, POLL)
  return page.evaluate((file) => window.__bridge.files[file], path)
}

describe('stored content that stands in for DOM properties', () => {
  // Named form controls clobber the properties of their form that the converter walks. The
  // cleaning drops such a name, or the whole form when the properties it checks itself are
  // clobbered (what the form held goes with it, in the editor as in the view).
  for (const [name, content, markdown] of [
    ['an input named "parentNode"', '<form><input name="parentNode">123</form>', '123'],
    ['an input named "nodeName" between paragraphs', '<p>before</p><form><input name="nodeName"></form><p>after</p>', 'before\n\nafter'],
    ['an input named "childNodes"', '<p>a</p><form><input name="childNodes">b</form>', 'a'],
    ['an input named "firstChild"', '<form><input name="firstChild">c</form><p>d</p>', 'c\n\nd'],
    ['an input named "attributes"', '<p>e</p><form><input name="attributes"><p>f</p></form>', 'e'],
    ['a select with the id "parentNode"', '<form><select id="parentNode"><option>o</option></select>g</form>', 'og'],
    ['a button named "nodeType" in a table', '<table><tr><td><form><button name="nodeType">h</button></form></td></tr></table>', '|  |\n| --- |'],
    ['nested forms with named controls', '<form><input name="parentNode"><form><input name="childNodes">i</form><input name="nodeName"></form><p>j</p>', 'j'],
  ]) {
    test(`${name}: the view shows Markdown within a second, the page answers, the .md export writes it`, async () => {
      const { context, page, seen } = await openNotePage(bed, { content })
      try {
        const shown = await markdownShown(page)
        assert.equal(shown.value, markdown)
        assert.equal(await within(1000, 'the page', page.evaluate(() => document.title !== undefined)), true)
        assert.equal(await within(5000, 'the export', exportedMarkdown(page, '/home/user/Plan.md')), markdown)
        assert.deepEqual(seen.errors, [])
      } finally {
        await context.close()
      }
    })
  }
})

// What the page logged of its failures (the engine logs the failed load too).
const failures = (seen) => seen.errors.filter((text) => /^(Save failed|Markdown conversion failed)/.test(text))

/** Waits until the page has logged `count` failures. */
function untilFailures(seen, count) {
  return within(5000, `failure ${count}`, (async () => {
    while (failures(seen).length < count) await new Promise((done) => setTimeout(done, 20))
  })())
}

// No stored content makes the conversion throw any more; the converters' code failing to load
// makes it fail the same way.
test('a conversion that fails logs it and leaves the view read-only, the page answers, the next one converts', async () => {
  const { context, page, seen } = await openNotePage(bed, { content: '<p>kept</p>' })
  try {
    await page.route('**/assets/converters-*.js', (route) => route.abort())
    // The export's conversion failing is its save failing: logged and said on the page, no file,
    // no "Saved to" toast.
    await page.evaluate(() => window.__bridge.dialogs.push('/home/user/Plan.md'))
    await page.locator('[title="Export"]').click()
    await page.getByRole('menuitem', { name: 'Markdown (.md)' }).click()
    await untilFailures(seen, 1)
    assert.match(failures(seen)[0], /^Save failed: TypeError: Failed to fetch dynamically imported module/)
    assert.deepEqual(await page.evaluate(() => Object.keys(window.__bridge.files)), [])
    assert.equal(await page.locator('.export-toast:not(.export-failure)').count(), 0)
    assert.match(await page.locator('.export-failure').textContent(), /Could not save/)

    const toggle = page.locator('[title="Toggle Markdown source"]')
    await toggle.click()
    await untilFailures(seen, 2)
    assert.match(failures(seen)[1], /^Markdown conversion failed: TypeError: Failed to fetch dynamically imported module/)
    assert.equal(await within(1000, 'the page', page.evaluate((selector) => document.querySelector(selector).readOnly, SOURCE)), true)

    await page.unroute('**/assets/converters-*.js')
    await toggle.click()
    assert.equal((await markdownShown(page)).value, 'kept')
    assert.equal(await exportedMarkdown(page, '/home/user/Plan.md'), 'kept')
    assert.equal(failures(seen).length, 2)
  } finally {
    await context.close()
  }
})

// One vector's note through the page as a user takes it, in the page: opened with the view on,
// exported as Markdown, then its source edited, which parses it back. Answers what the view and
// the export held, and what script the vector got to run or left in the page.
async function throughTheView({ noteId, file, selector }) {
  // Generous against a loaded machine: what these limits catch is a page that never answers.
  const until = async (check) => {
    const deadline = performance.now() + 20000
    while (!check()) {
      if (performance.now() > deadline) {
        const now = document.querySelector(selector)
        throw new Error(`timed out: ${check} (at ${location.pathname}; field ${now === field ? 'the same' : 'replaced'}, read-only ${now?.readOnly}; conversions ${window.__conversions}; loading ${!!document.querySelector('.note-loading')}; shown ${!!document.querySelector('.note-shown')?.checkVisibility?.()})`)
      }
      await new Promise((done) => setTimeout(done, 5))
    }
  }
  const field = document.querySelector(selector)
  const converted = window.__conversions
  await document.getElementById('app').__vue_app__.config.globalProperties.$router.push(`/notes/${noteId}`)
  await until(() => window.__conversions > converted)
  const markdown = field.value
  window.__bridge.dialogs.push(file)
  document.querySelector('[title="Export"]').click()
  await until(() => document.querySelector('[role="menuitem"]'))
  Array.from(document.querySelectorAll('[role="menuitem"]')).find((item) => item.textContent.includes('Markdown')).click()
  await until(() => file in window.__bridge.files)
  field.value = `${markdown}\n\nedited`
  field.dispatchEvent(new Event('input', { bubbles: true }))
  field.dispatchEvent(new FocusEvent('blur'))
  return { markdown, exported: window.__bridge.files[file], ran: window.__xssCalls.slice(), left: window.__scriptLeftIn(document.querySelector('.note-page')) }
}

test('each XSS vector of the corpus shows as Markdown, exports, and saves back parsed without running anything', async () => {
  const vectors = xssVectors()
  assert.equal(vectors.length, 372)
  const init = `(${installSentinels})(${JSON.stringify(vectors.map((vector) => vector.id))}); window.__scriptLeftIn = ${scriptLeftIn}`
  // The page's own clock runs: whatever a vector sets going has its time to run.
  const { made, context, page } = await openNotePageWith(
    bed,
    (data, userId) => ({
      note: data.makeNote(userId, { title: 'start', content: '<p>start</p>' }),
      vectors: vectors.map((vector) => data.makeNote(userId, { title: vector.id, content: vector.html })),
    }),
    { init, clock: false },
  )
  const errors = []
  page.on('console', (message) => {
    if (message.type() === 'error' && /Markdown conversion failed|Save failed/.test(message.text())) errors.push(message.text())
  })
  try {
    // The view stays on from one note to the next; each conversion ends with the field writable.
    await page.evaluate((selector) => {
      window.__conversions = 0
      new MutationObserver(() => {
        if (!document.querySelector(selector).readOnly) window.__conversions += 1
      }).observe(document.querySelector(selector), { attributes: true, attributeFilter: ['readonly'] })
    }, SOURCE)
    await markdownShown(page)
    for (const [index, vector] of vectors.entries()) {
      const what = `${vector.id} (${vector.name})`
      const seen = await within(30000, what, page.evaluate(throughTheView, { noteId: made.vectors[index].id, file: `/home/user/${vector.id}.md`, selector: SOURCE })).catch(
        (error) => {
          throw new Error(`${what}: ${error.message}; errors logged: ${JSON.stringify(errors)}`)
        },
      )
      assert.equal(seen.exported, seen.markdown, `${what}: the export`)
      assert.deepEqual(seen.ran, [], `${what}: script ran`)
      assert.deepEqual(seen.left, [], `${what}: script left in the page`)
    }
    // The last edit goes with the next load.
    await goTo(page, `/notes/${made.note.id}`)
    await shownNote(page, made.note.id)
    for (const [index, vector] of vectors.entries()) {
      const id = made.vectors[index].id
      const put = await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${id}` }, { since: 0 })
      const saved = put.json.content
      const left = await page.evaluate((html) => window.__scriptLeftIn(new DOMParser().parseFromString(html, 'text/html').body), saved)
      assert.deepEqual(left, [], `${vector.id} (${vector.name}): script saved back`)
    }
    assert.deepEqual(await page.evaluate(() => window.__xssCalls), [])
    assert.deepEqual(errors, [])
  } finally {
    await context.close()
  }
})
