// The note page of the built app under a stopped page clock, for the tests of its views.
import { addAccount, sessionStorageFor } from '../../support/accounts.mjs'
import { preparedPage } from './session.mjs'

/**
 * A signed-in app page with its clock stopped, showing a new note made of `note`'s fields;
 * `more` adds other notes of the same account. Console errors are kept in `seen.errors`.
 */
export async function notePage(bed, note, more = []) {
  const account = addAccount(bed.service)
  const made = bed.service.data.makeNote(account.user.id, { title: 'Plan', content: '', ...note })
  const others = more.map((fields) => bed.service.data.makeNote(account.user.id, fields))
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  const seen = { errors: [] }
  page.on('console', (message) => {
    if (message.type() === 'error') seen.errors.push(message.text())
  })
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
  await page.goto(`${bed.appUrl}/notes/${made.id}`)
  await page.locator('.velnor-editor').waitFor()
  return { account, note: made, others, context, page, seen }
}

/** Lets the clock run `ms` and the page answer what came due. */
export async function runFor(page, ms) {
  await page.clock.runFor(ms)
  await new Promise((done) => setTimeout(done, 50))
}

// The page's own animation frames wait for the stopped clock, so conditions are polled.
export const POLL = { polling: 20 }
