// The note page of the real program, as the desktop tests open and type into it, and the offline
// queue it keeps.
import { StorageKeys, cachedNoteKey } from '../../../frontend/core/storage.js'
import { goTo } from '../../support/stores.mjs'
import { launch } from './harness.mjs'

/** The note page's editable body. */
export const editor = (main) => main.locator('.note-editor .ProseMirror')

/** Routes the main page to `note` and waits until its editor and its title are shown. */
export async function openNote(main, note, timeout = 30000) {
  await goTo(main, `/notes/${note.id}`)
  await editor(main).waitFor({ timeout })
  await main.waitForFunction((title) => document.querySelector('textarea.note-title')?.value === title, note.title, { timeout })
}

/** Types `text` with real key events at the end of the note's body. */
export async function typeAtEnd(main, text) {
  await editor(main).click()
  await main.keyboard.press('Control+End')
  await main.keyboard.type(text)
}

/** Waits until the page's queue holds an entry of `action` for the note `id`. */
export const waitForQueued = (main, action, id, timeout = 20000) =>
  main.waitForFunction(
    ([key, a, noteId]) => JSON.parse(localStorage.getItem(key) ?? '[]').some((e) => e.action === a && e.noteId === noteId),
    [StorageKeys.offlineMutations, action, id],
    { timeout },
  )

/**
 * "New Note", then `title` and `text` typed into it; `content` is the body's HTML. Answers the
 * note's id and when its last key went, once its copy holds both and its creation is queued
 * (with the service unreachable, the id is a temporary one).
 */
export async function makeNote(main, { title, text, content }) {
  await main.getByRole('button', { name: 'New Note', exact: true }).click()
  await main.waitForFunction(() => location.pathname.startsWith('/notes/temp_'), null, { timeout: 20000 })
  const id = await main.evaluate(() => location.pathname.slice('/notes/'.length))
  await editor(main).waitFor({ timeout: 30000 })
  await main.locator('textarea.note-title').click()
  await main.keyboard.type(title)
  await editor(main).click()
  await main.keyboard.type(text)
  const lastKey = Date.now()
  await waitForQueued(main, 'create', id)
  await main.waitForFunction(
    ([key, body, name]) => {
      const copy = JSON.parse(localStorage.getItem(key) ?? 'null')
      return copy?.content === body && copy?.title === name
    },
    [cachedNoteKey(id), content, title],
    { timeout: 20000 },
  )
  return { lastKey, id }
}

/** Waits until the page has sent its whole offline queue. */
export const waitForQueueSent = (main, timeout = 60000) =>
  main.waitForFunction((key) => JSON.parse(localStorage.getItem(key) ?? '[]').length === 0, StorageKeys.offlineMutations, { timeout })

/**
 * Starts the program on `home` again; once it has sent its offline queue, `check(since, main)`
 * looks at what reached `service` from log position `since` on.
 */
export async function sendsQueueAtNextStart(home, service, check) {
  const since = service.log.length
  const run = await launch({ home })
  try {
    await waitForQueueSent(run.main)
    await check(since, run.main)
  } finally {
    await run.close()
  }
}
