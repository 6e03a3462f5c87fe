// The editor test page of the harness, open on a note of a fresh account in the fake service.
import { addAccount, sessionStorageFor } from '../../support/accounts.mjs'
import { preparedPage } from './session.mjs'

/**
 * Opens the editor on a new note holding `content`; with `policy`, on the page that states the
 * program's page policy (the payload tests go without it, so that only the editor's own
 * cleaning keeps script out). The page's dialogs, console errors, page errors, requests and
 * policy violations are recorded; `prompts` answers window.prompt in order (null cancels).
 */
export async function openEditor(bed, content = '', { prompts = [], title = 'Note', policy = false, query = '' } = {}) {
  const account = addAccount(bed.service)
  const note = bed.service.data.makeNote(account.user.id, { title, content })
  const { context, page } = await preparedPage(bed.browser, bed.harnessUrl, sessionStorageFor(bed.service, account))
  const seen = { dialogs: [], consoleErrors: [], pageErrors: [], requests: [] }
  page.on('dialog', async (dialog) => {
    seen.dialogs.push({ type: dialog.type(), message: dialog.message(), value: dialog.defaultValue() })
    const answer = dialog.type() === 'prompt' ? prompts.shift() : undefined
    if (answer === null || answer === undefined) await dialog.dismiss()
    else await dialog.accept(answer)
  })
  page.on('console', (message) => {
    if (message.type() === 'error') seen.consoleErrors.push(message.text())
  })
  page.on('pageerror', (error) => seen.pageErrors.push(error.message))
  page.on('request', (request) => seen.requests.push(request.url()))
  await page.addInitScript(() => {
    window.__policyViolations = []
    document.addEventListener('securitypolicyviolation', (event) =>
      window.__policyViolations.push(`${event.violatedDirective} ${event.blockedURI}`),
    )
  })
  await page.goto(`${bed.harnessUrl}/${policy ? 'editor-policy' : 'editor'}.html?note=${encodeURIComponent(note.id)}${query}`)
  await page.waitForFunction(() => window.editorPage?.editor()?.view)
  return { account, note, context, page, seen }
}

/** The editor's current HTML. */
export const editorHtml = (page) => page.evaluate(() => window.editorPage.editor().getHTML())

/** Waits until every save has gone out and answers the note's content in the service. */
export async function savedContent(bed, page, account, noteId) {
  await page.waitForFunction(() => window.editorPage.saved())
  return bed.service.notesOf(account.email).find((note) => note.id === noteId)?.content
}

/**
 * Waits for the editor to hold the focus. Its `focus` command takes it on the next frame, and a
 * key pressed before that goes to the page, not the note.
 */
export const editorFocused = (page) => page.waitForFunction(() => window.editorPage.editor().view.hasFocus())

/** Puts the caret at the end of the document and types `text`. */
export async function typeAtEnd(page, text) {
  await page.evaluate(() => window.editorPage.editor().commands.focus('end'))
  await editorFocused(page)
  await page.keyboard.type(text)
}

/** What the page policy refused so far. */
export const policyViolations = (page) => page.evaluate(() => window.__policyViolations)
