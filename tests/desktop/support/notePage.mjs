// The note page of the real program, as the desktop tests open and type into it.

/** The note page's editable body. */
export const editor = (main) => main.locator('.note-editor .ProseMirror')

/** Routes the main page to `note` and waits until its editor and its title are shown. */
export async function openNote(main, note, timeout = 30000) {
  await main.evaluate((id) => document.getElementById('app').__vue_app__.config.globalProperties.$router.push(`/notes/${id}`), note.id)
  await editor(main).waitFor({ timeout })
  await main.waitForFunction((title) => document.querySelector('textarea.note-title')?.value === title, note.title, { timeout })
}

/** Types `text` with real key events at the end of the note's body. */
export async function typeAtEnd(main, text) {
  await editor(main).click()
  await main.keyboard.press('Control+End')
  await main.keyboard.type(text)
}
