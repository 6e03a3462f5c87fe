// The quick-note window as the desktop tests meet it: the page that the host keeps ready off
// screen for the next press, and what its text area holds.
import { preparePage, waitFor } from './harness.mjs'

/** The page of the quick-note window, prepared or shown, if there is one. */
export const quickNotePage = (app) => app.context.pages().find((p) => p.url().endsWith('/quick-note.html'))

/**
 * The quick note made ready for the next press (setup has registered the shortcut by then), once
 * its page has loaded with its text area focused. Polled on a timer: a hidden window draws no
 * frames.
 */
export async function preparedQuickNote(app, timeoutMs = 20000) {
  await waitFor(() => quickNotePage(app) !== undefined, 'the quick note to be made ready', timeoutMs)
  const page = await preparePage(app.context, quickNotePage(app))
  await page.waitForFunction(() => document.readyState === 'complete' && document.activeElement?.id === 'noteContent', null, { polling: 100 })
  return page
}

/** What the quick note's text area holds. */
export const noteText = (page) => page.evaluate(() => document.getElementById('noteContent').value)
