// The note page of the built app, on a fresh account of the fake service, with its clock stopped
// so that the pause before a save moves only when a test moves it.
import { addAccount, sessionStorageFor } from '../../support/accounts.mjs'
import { preparedPage } from './session.mjs'
import { untilState } from '../../support/stores.mjs'

/**
 * Opens "/notes/{id}" of the note `build` returns (or `path`); `build(data, userId)` makes the
 * account's notes and answers {note, ...}. `init` runs in the page before the app starts.
 */
export async function openNotePage(bed, build, { init = null, path = null, clock = true, wait = true } = {}) {
  const account = addAccount(bed.service)
  const made = build(bed.service.data, account.user.id)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  if (init) await context.addInitScript(init)
  if (clock) {
    await page.clock.install()
    await page.clock.pauseAt(new Date(Date.now() + 1000))
  }
  page.on('dialog', (dialog) => dialog.dismiss())
  await page.goto(bed.appUrl + (path ?? `/notes/${made.note.id}`))
  await page.waitForFunction(() => window.__bridge?.listeners.some((listener) => listener.event === 'tray-sync'))
  if (wait) await shownNote(page, made.note.id)
  return { account, made, context, page }
}

/** Waits until the page shows the note `id` with its editor. */
export async function shownNote(page, id) {
  await untilState(
    page,
    ({ notes }, noteId) => {
      const shown = document.querySelector('.note-shown')
      return notes.currentNote?.id === noteId && shown && shown.style.display !== 'none' && document.querySelector('.note-editor .ProseMirror')
    },
    id,
  )
}

/**
 * Waits until the notes store's list names the note `id`. The list comes after the note's own
 * read, and the empty-note cleanup only looks at a note left that the list names.
 */
export async function listedNote(page, id) {
  await untilState(page, ({ notes }, noteId) => notes.notes.some((note) => note.id === noteId), id)
}

export const editor = (page) => page.locator('.note-editor .ProseMirror')
export const titleField = (page) => page.locator('textarea.note-title')
export const badge = (page) => page.locator('.save-badge')

/** Puts the caret at the end of the body and types `text`. */
export async function typeInBody(page, text) {
  await editor(page).click()
  await page.keyboard.press('Control+End')
  await page.keyboard.type(text)
}

export const editorHtml = (page) => editor(page).evaluate((element) => element.editor?.getHTML?.() ?? element.innerHTML)

/** The PUTs to a note the service received since log position `since`. */
export const putsTo = (service, id, since = 0) => service.log.slice(since).filter((entry) => entry.method === 'PUT' && entry.path === `/api/notes/${id}`)

/** Waits until no save of the notes store is on its way. */
export const savesSettled = (page) => untilState(page, ({ notes }) => !notes.saving)
