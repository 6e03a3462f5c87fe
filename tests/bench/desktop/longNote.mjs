// A long note opened on the note page of a benchmark's program, whole (a long note comes in part
// by part), with the caret at its end and every key's time to the next frame recorded.
import { goTo } from '../../support/stores.mjs'
import { recordKeyFrames } from '../support/keyFrames.mjs'

export async function readyToTypeAtEnd(main, note) {
  await goTo(main, `/notes/${note.id}`)
  const blocks = note.content.match(/<\/(p|h2)>/g).length
  await main.waitForFunction((count) => document.querySelector('.note-editor .ProseMirror')?.childElementCount >= count, blocks, { timeout: 60000 })
  const body = main.locator('.note-editor .ProseMirror')
  await body.evaluate(recordKeyFrames)
  await body.click()
  await main.keyboard.press('Control+End')
}
