// An app page signed in from the start, with its clock stopped so that the sync's timers
// (probe, background sync) move only when a test moves them.
import { sessionStorageFor } from '../../support/accounts.mjs'
import { untilState, withStores } from '../../support/stores.mjs'
import { preparedPage } from './session.mjs'

export async function stoppedClockApp(bed, account, path = '/') {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
  const listed = bed.service.waitForRequest({ method: 'GET', path: '/api/notes' })
  await page.goto(bed.appUrl + path)
  await untilState(page, (state) => 'notes' in state && 'tags' in state && window.__bridge.listeners.some((l) => l.event === 'tray-sync'))
  await listed
  await untilState(page, ({ notes }) => !notes.listLoading)
  return { context, page }
}

/** The requests the service received since log position `since`, preflights left out. */
export const sentSince = (service, since) => service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')

/** Runs `work(stores, arg)` in the page while the service cannot be reached. */
export async function whileUnreachable(service, page, work, arg) {
  service.setUnreachable(true)
  try {
    return await withStores(page, work, arg)
  } finally {
    service.setUnreachable(false)
  }
}
