#!/usr/bin/env node
// The note page of the built app in Debian's Chromium against the fake service on loopback: the
// time from a click on a note's row in the sidebar until its editor shows the note and takes
// keys, for a 1 MB note (target: median under 500 ms) and between two 10 KB notes (target:
// median under 100 ms); for the 1 MB note also the time until all of it is in the editor.
//
//   node tests/bench/note_page_bench.mjs
import { addAccount, preparedPage } from '../e2e/support/session.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'
import { noteOfSize } from './support/noteContent.mjs'
import { sessionStorageFor } from '../e2e/support/syncApp.mjs'

const RUNS = Number(process.env.BENCH_RUNS) || 9
const WHOLE_RUNS = 3

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const ms = (value) => `${value.toFixed(1)} ms`

// In the page: clicks the note's sidebar row and answers the milliseconds until the editor
// holds the note (its first paragraph is the marker) and is editable, measured at the frame;
// with `whole`, until its last paragraph (the end marker) is in the editor too.
function openFromSidebar(page, { id, marker, end }, { whole = false } = {}) {
  return page.evaluate(
    ({ id: noteId, marker: expected, end: last, whole: untilWhole }) =>
      new Promise((resolve, reject) => {
        const row = document.querySelector(`.notes-area .note-row[data-note-id="${noteId}"]`)
        if (!row) return reject(new Error(`no sidebar row for ${noteId}`))
        const started = performance.now()
        row.click()
        const check = () => {
          const shown = document.querySelector('.note-shown')
          const body = document.querySelector('.note-editor .ProseMirror')
          const ready =
            shown &&
            shown.style.display !== 'none' &&
            body?.getAttribute('contenteditable') === 'true' &&
            body.firstElementChild?.textContent === expected &&
            (!untilWhole || body.lastElementChild?.textContent === last)
          if (ready) resolve(performance.now() - started)
          else requestAnimationFrame(check)
        }
        requestAnimationFrame(check)
      }),
    { id, marker, end, whole },
  )
}

async function switching(bed, bytes) {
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
      const time = await openFromSidebar(page, notes[run % 2])
      // The first open comes from the start note, not from the other one.
      if (run > 0) times.push(time)
      if (process.env.BENCH_VERBOSE) console.log(`run ${run}: ${ms(time)}`)
    }
    // A long note takes its later blocks in the background: how long until all of it is in.
    const wholeTimes = []
    for (let run = 0; run < WHOLE_RUNS; run += 1) wholeTimes.push(await openFromSidebar(page, notes[run % 2], { whole: true }))
    return { median: median(times), min: Math.min(...times), max: Math.max(...times), whole: median(wholeTimes) }
  } finally {
    await context.close()
  }
}

const bed = await startTestBed()
try {
  const large = await switching(bed, 1024 * 1024)
  console.log(`1 MB note opened from the sidebar until its editor takes keys: median ${ms(large.median)} (min ${ms(large.min)}, max ${ms(large.max)}; target < 500 ms)`)
  console.log(`1 MB note opened from the sidebar until all of it is in the editor: median ${ms(large.whole)} (an edit before then waits for the rest)`)
  const small = await switching(bed, 10 * 1024)
  console.log(`switch between two 10 KB notes: median ${ms(small.median)} (min ${ms(small.min)}, max ${ms(small.max)}; target < 100 ms)`)
} finally {
  await bed.close()
}
