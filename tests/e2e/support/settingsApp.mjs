// The settings page of the built app, signed in, with canned host answers in place before the
// page's first script runs.
import { preparedPage } from './session.mjs'
import { sessionStorageFor } from '../../support/accounts.mjs'

export const HOST_ANSWERS = Object.freeze({
  'plugin:app|version': '0.1.9',
  get_quick_note_shortcut: 'Ctrl+Alt+N',
  'plugin:autostart|is_enabled': true,
  get_start_minimized: true,
})

/**
 * Opens "/settings" for `account`; `answers` and `refusals` go to the bridge stub, `storage` into
 * local storage. Waits until the mount's host reads have arrived.
 */
export async function openSettings(bed, account, { answers = {}, refusals = {}, storage = {} } = {}) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, { ...sessionStorageFor(bed.service, account), ...storage })
  await context.addInitScript(
    ({ answers: given, refusals: refused }) => {
      Object.assign(window.__bridge.answers, given)
      Object.assign(window.__bridge.refusals, refused)
    },
    { answers: { ...HOST_ANSWERS, ...answers }, refusals },
  )
  await page.goto(bed.appUrl + '/settings')
  await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'get_quick_note_shortcut'))
  await page.locator('.version-text').waitFor()
  return { context, page }
}

/** The host calls the page has made, optionally only those with the given keys. */
export function hostCalls(page, keys) {
  return page.evaluate(
    (wanted) => window.__bridge.calls.filter((call) => !wanted || wanted.includes(call.key)),
    keys ?? null,
  )
}

export const clearHostCalls = (page) => page.evaluate(() => (window.__bridge.calls.length = 0))

export const showTab = (page, label) => page.getByRole('tab', { name: label }).click()

/** The text of the message line of the section headed `title`. */
export { messageOf } from '../../support/settingsCards.mjs'
