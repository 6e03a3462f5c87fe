#!/usr/bin/env node
// The note page's Markdown view in the built app in Debian's Chromium: the time from a key press
// to the next frame while typing at the end of the source of a 100 KB note (1,000 paragraphs and
// a 100-row table). Every key parses the whole source, cleans it and hands it to the page.
//
//   node tests/bench/markdown_view_bench.mjs
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { ms, percentile, recordKeyFrames } from './support/keyFrames.mjs'

const KEYS = 120


function largeNote() {
  const parts = []
  for (let i = 0; i < 1000; i += 1) {
    parts.push(`<p>Paragraph ${i} with <strong>some bold</strong> and <em>italic</em> text in a plain line.</p>`)
  }
  const rows = ['<tr><th><p>Item</p></th><th><p>Owner</p></th><th><p>State</p></th></tr>']
  for (let i = 0; i < 100; i += 1) rows.push(`<tr><td><p>Row ${i}</p></td><td><p>Someone ${i}</p></td><td><p>open</p></td></tr>`)
  parts.push(`<table><tbody>${rows.join('')}</tbody></table>`)
  return parts.join('')
}

const bed = await startTestBed()
try {
  const account = addAccount(bed.service)
  const content = largeNote()
  const note = bed.service.data.makeNote(account.user.id, { title: 'Large', content })
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  await page.goto(`${bed.appUrl}/notes/${note.id}`)
  await page.locator('.velnor-editor').waitFor()
  await page.locator('[title="Toggle Markdown source"]').click()
  const field = page.getByPlaceholder('Write markdown here...')
  await page.waitForFunction(() => {
    const area = document.querySelector('textarea[placeholder="Write markdown here..."]')
    return area && !area.readOnly && area.value.length > 0
  })
  const sourceBytes = await field.evaluate((area) => area.value.length)
  await field.evaluate(recordKeyFrames)
  await page.evaluate(() => {
    window.__longTasks = []
    new PerformanceObserver((list) => window.__longTasks.push(...list.getEntries().map((entry) => entry.duration))).observe({ entryTypes: ['longtask'] })
  })
  await field.evaluate((area) => {
    area.focus()
    area.setSelectionRange(area.value.length, area.value.length)
  })
  for (let i = 0; i < KEYS; i += 1) {
    await page.keyboard.press(i % 12 === 11 ? 'Space' : 'KeyA')
    await page.waitForTimeout(15)
  }
  await page.waitForFunction((count) => window.__latencies.length >= count, KEYS)
  const latencies = await page.evaluate(() => window.__latencies)
  const longTasks = await page.evaluate(() => window.__longTasks)
  console.log(
    `note of ${(content.length / 1024).toFixed(0)} KB (source ${(sourceBytes / 1024).toFixed(0)} KB), ${KEYS} keys in the Markdown view: ` +
      `key press to next frame median ${ms(percentile(latencies, 0.5))} (target under 50 ms), ` +
      `95th percentile ${ms(percentile(latencies, 0.95))} (target under 100 ms); ` +
      `${longTasks.length} tasks over 50 ms, median ${longTasks.length ? ms(percentile(longTasks, 0.5)) : '-'}`,
  )
  await context.close()
} finally {
  await bed.close()
}
