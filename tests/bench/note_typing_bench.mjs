#!/usr/bin/env node
// Typing on the note page of the built app, word count and all, in Debian's Chromium against the
// fake service: the time from a key press to the next frame while typing at the end of a 1 MB
// note, in the rich view and in the Markdown view (median and p95 of 120 keys, one every 15 ms),
// and the time from a word typed until the word count shows it (it counts once typing pauses).
//
//   node tests/bench/note_typing_bench.mjs
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { ms, recordKeyFrames, typeTimed } from './support/keyFrames.mjs'
import { noteOfSize } from './support/noteContent.mjs'

const KEYS = 120
const END = 'End of the note'

async function typeKeys(page, target) {
  await target.evaluate(recordKeyFrames)
  return typeTimed(page, KEYS)
}

// From a word typed to the word count showing it, when the page has one.
function countAfterKey(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const shown = document.querySelector('.note-word-count')
        if (!shown) return resolve(null)
        const before = shown.textContent
        const started = performance.now()
        const observer = new MutationObserver(() => {
          if (shown.textContent === before) return
          observer.disconnect()
          resolve(performance.now() - started)
        })
        observer.observe(shown, { childList: true, subtree: true, characterData: true })
        document.activeElement.dispatchEvent(new KeyboardEvent('keydown', { key: 'b', bubbles: true }))
        document.execCommand('insertText', false, ' b')
      }),
  )
}

const bed = await startTestBed()
try {
  const account = addAccount(bed.service)
  const note = bed.service.data.makeNote(account.user.id, { title: 'Long', content: `${noteOfSize(1024 * 1024)}<p>${END}</p>` })
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/notes/${note.id}`)
    const body = page.locator('.note-editor .ProseMirror')
    await page.waitForFunction((end) => document.querySelector('.note-editor .ProseMirror')?.lastElementChild?.textContent === end, END, { timeout: 60000 })
    await body.click()
    await page.keyboard.press('Control+End')
    const rich = await typeKeys(page, body)
    console.log(`1 MB note, rich view, key to next frame: median ${ms(rich.median)}, p95 ${ms(rich.p95)}`)
    const richCount = await countAfterKey(page)
    if (richCount !== null) console.log(`1 MB note, rich view, key to the word count showing it: ${ms(richCount)}`)

    await page.locator('[title="Toggle Markdown source"]').click()
    const source = page.locator('textarea.markdown-source')
    await page.waitForFunction(() => {
      const field = document.querySelector('textarea.markdown-source')
      return field && !field.readOnly && field.value.length > 500000
    }, null, { timeout: 60000 })
    await source.click()
    await page.keyboard.press('Control+End')
    const markdown = await typeKeys(page, source)
    console.log(`1 MB note, Markdown view, key to next frame: median ${ms(markdown.median)}, p95 ${ms(markdown.p95)}`)
  } finally {
    await context.close()
  }
} finally {
  await bed.close()
}
