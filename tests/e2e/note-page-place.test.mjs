// The note page keeps what a writer needs in view: the word count of the note or of the selection,
// in both views.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { startTestBed } from './support/setup.mjs'
import { editor, openNotePage } from './support/notePageApp.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())

const wordCount = (page) => page.locator('.note-word-count')
const untilCount = (page, text) =>
  page.waitForFunction((expected) => document.querySelector('.note-word-count')?.textContent.trim() === expected, text)
const sourceField = (page) => page.getByPlaceholder('Write markdown here...')

describe('the word count', () => {
  test('counts the note, then the selection while there is one, as one types, in both views', async () => {
    const { context, page } = await openNotePage(
      bed,
      (data, userId) => ({ note: data.makeNote(userId, { title: 'Count', content: '<p>One two three</p><p>four five</p>' }) }),
      { clock: false },
    )
    try {
      await untilCount(page, '5 words · 22 characters')
      await editor(page).click()
      await page.keyboard.press('Control+End')
      await page.keyboard.type(' six')
      await untilCount(page, '6 words · 26 characters')

      // "two three" selected.
      await editor(page).evaluate((element) => element.editor.commands.setTextSelection({ from: 5, to: 14 }))
      await untilCount(page, 'Selected: 2 words · 9 characters')
      await page.keyboard.press('ArrowRight')
      await untilCount(page, '6 words · 26 characters')

      await page.locator('[title="Toggle Markdown source"]').click()
      await page.waitForFunction(() => document.querySelector('textarea.markdown-source')?.value === 'One two three\n\nfour five six')
      await untilCount(page, '6 words · 26 characters')
      await sourceField(page).click()
      await page.keyboard.press('Control+End')
      await page.keyboard.type(' seven')
      await untilCount(page, '7 words · 32 characters')
      await page.keyboard.press('Control+Home')
      await page.keyboard.press('Shift+End')
      await untilCount(page, 'Selected: 3 words · 13 characters')
      assert.equal(await wordCount(page).count(), 1)
    } finally {
      await context.close()
    }
  })
})
