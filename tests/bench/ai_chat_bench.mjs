#!/usr/bin/env node
// A 50 KB chat answer streamed as 5,000 "chunk" lines into the built app's assistant, in Debian's
// Chromium against the fake service: the time from the answer's last byte reaching the page to
// the finished Markdown bubble on screen, and the long tasks (over 50 ms) while it streamed.
//
//   node tests/bench/ai_chat_bench.mjs
import { aiAccount } from '../fake-notes-service/ai-data.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

const LINES = 5000
const RUNS = 5
const PIECE = 'Lorem ips. ' // 10 characters of text each, a blank or a full stop among them

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]

function answerSteps() {
  const steps = [{ line: { type: 'conversation', id: 'bench' } }]
  for (let i = 0; i < LINES; i += 1) {
    const text = i % 50 === 49 ? 'Paragraph\n\n' : PIECE.slice(0, 10)
    steps.push({ line: { type: 'chunk', text } })
    // The answer arrives over time, in batches, as a model writes it.
    if (i % 100 === 99) steps.push({ pause: 2 })
  }
  return steps
}

const bed = await startTestBed()
const results = []
try {
  for (let run = 0; run < RUNS; run += 1) {
    const account = addAccount(bed.service)
    const ai = aiAccount(bed.service.data, account.user.id)
    ai.queueChat({ steps: answerSteps() })
    const storage = { ...sessionStorageFor(bed.service, account), [StorageKeys.aiConsentPrefix + account.user.id]: 'true' }
    const { context, page } = await preparedPage(bed.browser, bed.appUrl, storage)
    await page.goto(bed.appUrl + '/')
    await page.waitForFunction(() => document.querySelector('.velnor-layout'))
    await page.keyboard.press('Control+j')
    await page.locator('.ai-assistant').waitFor()
    await page.evaluate(() => {
      const marks = { lastByte: 0, started: 0, finished: 0, longTasks: [] }
      window.__bench = marks
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) marks.longTasks.push({ start: entry.startTime, duration: entry.duration })
      }).observe({ type: 'longtask', buffered: true })
      const read = ReadableStreamDefaultReader.prototype.read
      ReadableStreamDefaultReader.prototype.read = function benchRead() {
        return read.call(this).then((result) => {
          if (!result.done) marks.lastByte = performance.now()
          return result
        })
      }
      new MutationObserver((_records, observer) => {
        if (!document.querySelector('.from-assistant .ai-markdown')) return
        observer.disconnect()
        requestAnimationFrame(() => {
          marks.finished = performance.now()
        })
      }).observe(document.body, { childList: true, subtree: true })
      marks.started = performance.now()
    })
    await page.getByPlaceholder('Ask about your notes…').fill('Write a long answer')
    await page.getByPlaceholder('Ask about your notes…').press('Control+Enter')
    await page.waitForFunction(() => window.__bench.finished > 0, null, { timeout: 120000 })
    const marks = await page.evaluate(() => window.__bench)
    const length = await page.evaluate(() => document.querySelector('.from-assistant .ai-markdown').textContent.length)
    const during = marks.longTasks.filter((task) => task.start >= marks.started && task.start <= marks.finished)
    results.push({
      tail: marks.finished - marks.lastByte,
      stream: marks.finished - marks.started,
      longTasks: during.length,
      longest: Math.max(0, ...during.map((task) => task.duration)),
      length,
    })
    await context.close()
  }
} finally {
  await bed.close()
}

for (const [index, result] of results.entries()) {
  console.log(
    `run ${index + 1}: last byte to finished bubble ${result.tail.toFixed(1)} ms; whole answer ${result.stream.toFixed(0)} ms; ` +
      `long tasks over 50 ms: ${result.longTasks} (longest ${result.longest.toFixed(0)} ms); ${result.length} characters shown`,
  )
}
console.log(`median last byte to finished bubble: ${median(results.map((r) => r.tail)).toFixed(1)} ms (target under 100 ms)`)
console.log(`long tasks over 50 ms in all runs: ${results.reduce((sum, r) => sum + r.longTasks, 0)} (target 0)`)
