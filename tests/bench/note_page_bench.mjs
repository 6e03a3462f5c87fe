#!/usr/bin/env node
// The note page of the built app in Debian's Chromium against the fake service on loopback: the
// time from a click on a note's row in the sidebar until its editor shows the note and takes
// keys, for a 1 MB note (target: median under 500 ms) and between two 10 KB notes (target:
// median under 100 ms); for the 1 MB note also the time until all of it is in the editor, and
// what a user feels: a key typed as soon as the editor is editable, timed from the click until
// the frame that paints its character.
//
//   node tests/bench/note_page_bench.mjs
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { untilState } from '../support/stores.mjs'
import { preparedPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { noteOfSize } from './support/noteContent.mjs'

const RUNS = Number(process.env.BENCH_RUNS) || 9
const WHOLE_RUNS = 3
const KEY = 'k'

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const ms = (value) => `${value.toFixed(1)} ms`

// In the page: clicks the note's sidebar row and answers the milliseconds until the editor
// holds the note (its first paragraph starts with the marker) and is editable, measured at the
// frame; with `whole`, until its last paragraph (the end marker) is in the editor too. Also
// answers where the first paragraph's line ends on screen, for a click there.
function openFromSidebar(page, { id, marker, end }, { whole = false } = {}) {
  return page.evaluate(
    ({ id: noteId, marker: expected, end: last, whole: untilWhole }) =>
      new Promise((resolve, reject) => {
        const row = document.querySelector(`.notes-area .note-row[data-note-id="${noteId}"]`)
        if (!row) return reject(new Error(`no sidebar row for ${noteId}`))
        const started = performance.now()
        window.__openStarted = started
        row.click()
        const check = () => {
          const shown = document.querySelector('.note-shown')
          const body = document.querySelector('.note-editor .ProseMirror')
          const first = body?.firstElementChild
          const ready =
            shown &&
            shown.style.display !== 'none' &&
            body?.getAttribute('contenteditable') === 'true' &&
            first?.textContent.startsWith(expected) &&
            (!untilWhole || body.lastElementChild?.textContent === last)
          if (!ready) return requestAnimationFrame(check)
          const box = first.getBoundingClientRect()
          resolve({ time: performance.now() - started, text: first.textContent, x: box.right - 2, y: box.top + box.height / 2 })
        }
        requestAnimationFrame(check)
      }),
    { id, marker, end, whole },
  )
}

// Opens the note, clicks at the end of its first line as soon as the editor is editable and types
// a key: answers the milliseconds from the click on the sidebar row until the frame that paints
// the key's character, then waits until all of the note is in and its save went out, so that the
// next open starts on a quiet page.
async function typeAtOnce(page, note) {
  const opened = await openFromSidebar(page, note)
  await page.mouse.click(opened.x, opened.y)
  await page.keyboard.press(KEY)
  const time = await page.evaluate(
    (expected) =>
      new Promise((resolve) => {
        const check = () => {
          const first = document.querySelector('.note-editor .ProseMirror')?.firstElementChild
          if (first?.textContent === expected) resolve(performance.now() - window.__openStarted)
          else requestAnimationFrame(check)
        }
        requestAnimationFrame(check)
      }),
    opened.text + KEY,
  )
  await page.waitForFunction((last) => document.querySelector('.note-editor .ProseMirror')?.lastElementChild?.textContent === last, note.end)
  await untilState(page, ({ notes }) => !notes.saving && !document.querySelector('.save-badge.saving'))
  await new Promise((resolve) => setTimeout(resolve, 1500))
  await untilState(page, ({ notes }) => !notes.saving)
  return { time, editable: opened.time }
}

async function switching(bed, bytes, { typing = false } = {}) {
  const account = addAccount(bed.service)
  const notes = ['A', 'B'].map((name) => {
    const marker = `Marker ${name}`
    const end = `End ${name}`
    const content = `${noteOfSize(bytes, `<p>${marker}</p>`)}<p>${end}</p>`
    return { marker, end, ...bed.service.data.makeNote(account.user.id, { title: `Note ${name}`, content }) }
  })
  const small = bed.service.data.makeNote(account.user.id, { title: 'Start', content: '<p>start</p>' })
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/notes/${small.id}`)
    await page.locator('.note-editor .ProseMirror').waitFor()
    await page.locator(`.notes-area .note-row[data-note-id="${notes[1].id}"]`).first().waitFor()
    const times = []
    for (let run = 0; run < RUNS + 1; run += 1) {
      const { time } = await openFromSidebar(page, notes[run % 2])
      // The first open comes from the start note, not from the other one.
      if (run > 0) times.push(time)
      if (process.env.BENCH_VERBOSE) console.log(`run ${run}: ${ms(time)}`)
    }
    // A long note takes its later blocks in the background: how long until all of it is in.
    const wholeTimes = []
    for (let run = 0; run < WHOLE_RUNS; run += 1) wholeTimes.push((await openFromSidebar(page, notes[run % 2], { whole: true })).time)
    const keyTimes = []
    if (typing) {
      for (let run = 0; run < RUNS; run += 1) {
        const typed = await typeAtOnce(page, notes[(run + WHOLE_RUNS) % 2])
        keyTimes.push(typed.time)
        if (process.env.BENCH_VERBOSE) console.log(`typed run ${run}: editable ${ms(typed.editable)}, key painted ${ms(typed.time)}`)
      }
    }
    const spread = (values) => ({ median: median(values), min: Math.min(...values), max: Math.max(...values) })
    return { ...spread(times), whole: median(wholeTimes), key: keyTimes.length ? spread(keyTimes) : null }
  } finally {
    await context.close()
  }
}

const bed = await startTestBed()
try {
  const large = await switching(bed, 1024 * 1024, { typing: true })
  const { key } = large
  console.log(`1 MB note opened from the sidebar until a key typed at once is painted in its editor: median ${ms(key.median)} (min ${ms(key.min)}, max ${ms(key.max)}; target < 500 ms)`)
  console.log(`1 MB note opened from the sidebar until its editor is editable: median ${ms(large.median)} (min ${ms(large.min)}, max ${ms(large.max)})`)
  console.log(`1 MB note opened from the sidebar until all of it is in the editor: median ${ms(large.whole)}`)
  const small = await switching(bed, 10 * 1024)
  console.log(`switch between two 10 KB notes: median ${ms(small.median)} (min ${ms(small.min)}, max ${ms(small.max)}; target < 100 ms)`)
} finally {
  await bed.close()
}
