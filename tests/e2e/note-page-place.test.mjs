// The note page keeps what a writer needs in view: each note's place (the selection and the
// scroll) when coming back to it, in both views and after another device changed it, and the word
// count of the note or of the selection.
import assert from 'node:assert/strict'
import { after, before, describe, test } from 'node:test'
import { startTestBed } from './support/setup.mjs'
import { editor, openNotePage, shownNote } from './support/notePageApp.mjs'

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

const LINES = Array.from({ length: 120 }, (_, i) => `Line ${i + 1} of the plan`)
const PLAN = LINES.map((line) => `<p>${line}</p>`).join('')
// Lines 2 to 4 gone and a new one first: what stood after them moved.
const CHANGED = `<p>A new first line</p><p>${LINES[0]}</p>${LINES.slice(4).map((line) => `<p>${line}</p>`).join('')}`

const openFromSidebar = async (page, id) => {
  await page.locator(`.notes-area .note-row[data-note-id="${id}"]`).first().click()
  await shownNote(page, id)
}
const mainScroll = (page) => page.evaluate(() => document.querySelector('.main-area').scrollTop)

// In each view: selects the word "of" in line 57, with the focus in the body, and scrolls.
const views = {
  rich: {
    async select(page) {
      await editor(page).evaluate((element) => {
        const { editor: instance } = element
        let at = 0
        instance.state.doc.descendants((node, pos) => {
          if (node.isText && node.text === 'Line 57 of the plan') at = pos + 'Line 57 '.length
        })
        instance.commands.setTextSelection({ from: at, to: at + 2 })
        instance.view.focus()
      })
      await page.evaluate(() => {
        document.querySelector('.main-area').scrollTop = 1529
      })
      return { main: await mainScroll(page) }
    },
    shown: (page) =>
      editor(page).evaluate((element) => {
        const { state, view } = element.editor
        const { from, to, $from } = state.selection
        return { selected: state.doc.textBetween(from, to), line: $from.parent.textContent, focused: view.hasFocus() }
      }),
    scroll: async (page) => ({ main: await mainScroll(page) }),
  },
  markdown: {
    async select(page) {
      await page.locator('[title="Toggle Markdown source"]').click()
      await page.waitForFunction(() => document.querySelector('textarea.markdown-source')?.value.startsWith('Line 1 of the plan'))
      return page.evaluate(() => {
        const field = document.querySelector('textarea.markdown-source')
        const at = field.value.indexOf('Line 57 of') + 'Line 57 '.length
        field.focus()
        field.setSelectionRange(at, at + 2)
        field.scrollTop = 900
        return { main: document.querySelector('.main-area').scrollTop, field: field.scrollTop }
      })
    },
    shown: (page) =>
      page.evaluate(() => {
        const field = document.querySelector('textarea.markdown-source')
        const lineStart = field.value.lastIndexOf('\n', field.selectionStart - 1) + 1
        const lineEnd = field.value.indexOf('\n', field.selectionStart)
        return {
          selected: field.value.slice(field.selectionStart, field.selectionEnd),
          line: field.value.slice(lineStart, lineEnd),
          focused: document.activeElement === field,
        }
      }),
    scroll: (page) => page.evaluate(() => ({ main: document.querySelector('.main-area').scrollTop, field: document.querySelector('textarea.markdown-source').scrollTop })),
  },
}

describe('the place in a note', () => {
  for (const [viewName, view] of Object.entries(views)) {
    for (const changed of [false, true]) {
      test(`in the ${viewName} view, the selection and the scroll are back when the note opens again${changed ? ', after the sync brought a change made elsewhere' : ''}`, async () => {
        const { made, context, page } = await openNotePage(
          bed,
          (data, userId) => ({
            note: data.makeNote(userId, { title: 'Plan', content: PLAN }),
            other: data.makeNote(userId, { title: 'Other', content: '<p>elsewhere</p>' }),
          }),
          { clock: false },
        )
        try {
          const scrolled = await view.select(page)
          await openFromSidebar(page, made.other.id)
          if (changed) {
            const record = bed.service.data.notes.get(made.note.id)
            record.content = CHANGED
            record.version += 1
          }
          await openFromSidebar(page, made.note.id)
          if (changed && viewName === 'markdown') await page.waitForFunction(() => document.querySelector('textarea.markdown-source')?.value.startsWith('A new first line'))
          await page.waitForFunction(
            ([expected, name]) => {
              const field = document.querySelector('textarea.markdown-source')
              const now = { main: document.querySelector('.main-area').scrollTop, ...(name === 'markdown' ? { field: field.scrollTop } : {}) }
              return JSON.stringify(now) === JSON.stringify(expected)
            },
            [scrolled, viewName],
          )
          assert.deepEqual(await view.shown(page), { selected: 'of', line: 'Line 57 of the plan', focused: true })
          assert.deepEqual(await view.scroll(page), scrolled)
          if (changed) assert.equal(await page.locator('textarea.note-title').inputValue(), 'Plan')
        } finally {
          await context.close()
        }
      })
    }
  }
})
