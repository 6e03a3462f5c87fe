#!/usr/bin/env node
// The home page over 10,000 notes, in the built app in Debian's Chromium against the fake notes
// service: the time from navigating to "/" from another page of the layout until its 12 cards are
// in the page (and painted), and the time from one note's title changing in the store's list (as
// the store replaces an entry that the service answered) until its card shows the new title.
//
// Each figure is taken twice: with the sidebar listing the notes, and with a tag filter on that
// matches no note, so that the sidebar lists nothing and what remains is the page and the frame.
//
//   node tests/bench/welcome_bench.mjs
import { signedInApp } from '../e2e/support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { untilState, withStores } from '../support/stores.mjs'
import { startTestBed } from '../e2e/support/setup.mjs'

const NOTES = 10000
const NAVIGATIONS = 7
const TITLE_CHANGES = 15

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const ms = (value) => `${value.toFixed(1)} ms`

async function navigations(page, runs) {
  const times = []
  for (let run = 0; run < runs; run += 1) {
    times.push(
      await withStores(page, async ({ router }) => {
        await router.push('/settings')
        const cardsShown = () => document.querySelectorAll('.welcome-page .note-card').length === 12
        const started = performance.now()
        const inPage = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            if (!cardsShown()) return
            observer.disconnect()
            resolve(performance.now())
          })
          observer.observe(document.body, { childList: true, subtree: true })
        })
        void router.push('/')
        const shown = await inPage
        // The frame after the one that takes the cards in has painted them.
        const painted = await new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()))))
        return { shown: shown - started, painted: painted - started }
      }),
    )
  }
  return times
}

/** A title change as the store makes it, timed until the card shows it. */
function titleChanges(page, runs) {
  return withStores(
    page,
    async ({ notes, router }, count) => {
      await router.push('/')
      const title = document.querySelector('.welcome-page .note-card .note-card-title')
      const index = notes.notes.findIndex((note) => note.title === title.textContent)
      const times = []
      for (let run = 0; run < count; run += 1) {
        const started = performance.now()
        const changed = new Promise((resolve) => {
          const observer = new MutationObserver(() => {
            observer.disconnect()
            resolve(performance.now())
          })
          observer.observe(title, { characterData: true, childList: true, subtree: true })
        })
        notes.notes[index] = { ...notes.notes[index], title: `Changed title ${run}` }
        times.push((await changed) - started)
      }
      return times
    },
    runs,
  )
}

async function measure(page, label) {
  const navigated = await navigations(page, NAVIGATIONS)
  const later = navigated.slice(1)
  const changes = await titleChanges(page, TITLE_CHANGES)
  console.log(`  ${label}:`)
  console.log(
    `    navigate to "/" until 12 cards show: first ${ms(navigated[0].shown)}, ` +
      `then median ${ms(median(later.map((entry) => entry.shown)))} (${later.length} runs); ` +
      `painted: median ${ms(median(later.map((entry) => entry.painted)))}`,
  )
  console.log(`    one title changes, card updated:    median ${ms(median(changes))}, max ${ms(Math.max(...changes))} (${TITLE_CHANGES} changes)`)
}

const bed = await startTestBed()
try {
  const account = addAccount(bed.service)
  const folder = bed.service.data.makeNote(account.user.id, { title: 'Projects', type: 'folder' })
  const base = Date.parse('2025-01-01T00:00:00Z')
  for (let i = 0; i < NOTES; i += 1) {
    const note = bed.service.data.makeNote(account.user.id, {
      title: `Note ${i}`,
      content: `<p>Line of text number ${i} in a note with some <b>words</b> in it.</p><p>And a second paragraph.</p>`,
      parent_id: i % 10 === 0 ? null : folder.id,
    })
    // Out of list order, so that the newest twelve are spread through the list.
    note.updated_at = new Date(base + ((i * 7919) % NOTES) * 60000).toISOString()
  }
  const emptyTag = { id: 'bench-empty-tag', user_id: account.user.id, name: 'nothing', color: null }
  bed.service.data.tags.set(emptyTag.id, emptyTag)

  const { page } = await signedInApp(bed, account, '/settings')
  await untilState(page, ({ notes }, count) => notes.notes.length > count, NOTES - 1, { timeout: 60000 })

  console.log(`welcome page with ${NOTES} notes in the list (built app, Chromium headless)`)
  await measure(page, 'sidebar listing the notes')
  await withStores(page, ({ tags }, id) => tags.filterByTag(id), emptyTag.id)
  await measure(page, 'sidebar filtered to no note')
} finally {
  await bed.close()
}
