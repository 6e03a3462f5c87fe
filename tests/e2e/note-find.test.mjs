// Find in the note in the built app: the find bar in a 200-line note in both views (the count,
// next and previous by every key and button, Escape with the caret on the match), and a note
// opened from the search dialog opening at the searched words.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { POLL, notePage as openNotePage, runFor } from './support/notePage.mjs'
import { startTestBed } from './support/setup.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => bed.service.switches.clear())

// The word is on lines 20, 90, 150 and (capitalised) 190.
const MATCH_LINES = [20, 90, 150, 190]
const LINES = Array.from({ length: 200 }, (_, index) => {
  const line = index + 1
  if (!MATCH_LINES.includes(line)) return `Line ${line} of the long note.`
  return `Line ${line} holds the ${line === 190 ? 'Needle' : 'needle'} here.`
})
const LONG_NOTE = { title: 'Long', content: LINES.map((line) => `<p>${line}</p>`).join('') }

const findField = (page) => page.getByRole('textbox', { name: 'Find in note' })
const countText = (page) => page.locator('.find-bar .find-count').textContent()

async function waitForCount(page, expected) {
  await page.waitForFunction((text) => document.querySelector('.find-bar .find-count')?.textContent === text, expected, POLL)
}

// The line of the current match, and whether it is inside the window.
const currentInEditor = (page) =>
  page.evaluate(() => {
    const mark = document.querySelector('.velnor-editor .find-current')
    const box = mark?.getBoundingClientRect()
    return mark && { text: mark.textContent, line: mark.closest('p').textContent, inView: box.top >= 0 && box.bottom <= window.innerHeight }
  })

const puts = (noteId, since) => bed.service.log.slice(since).filter((entry) => entry.method === 'PUT' && entry.path === `/api/notes/${noteId}`)

// Each key or button, the match it leads to from the one before (1-based).
const STEPS = [
  { name: 'Enter', press: (page) => page.keyboard.press('Enter'), expected: 2 },
  { name: 'Shift+Enter', press: (page) => page.keyboard.press('Shift+Enter'), expected: 1 },
  { name: 'Shift+Enter wraps to the last', press: (page) => page.keyboard.press('Shift+Enter'), expected: 4 },
  { name: 'F3 wraps to the first', press: (page) => page.keyboard.press('F3'), expected: 1 },
  { name: 'F3', press: (page) => page.keyboard.press('F3'), expected: 2 },
  { name: 'Shift+F3', press: (page) => page.keyboard.press('Shift+F3'), expected: 1 },
  { name: 'Ctrl+G', press: (page) => page.keyboard.press('Control+g'), expected: 2 },
  { name: 'Ctrl+Shift+G', press: (page) => page.keyboard.press('Control+Shift+G'), expected: 1 },
  { name: 'the next button', press: (page) => page.getByRole('button', { name: 'Next match' }).click(), expected: 2 },
  { name: 'the next button again', press: (page) => page.getByRole('button', { name: 'Next match' }).click(), expected: 3 },
  { name: 'the previous button', press: (page) => page.getByRole('button', { name: 'Previous match' }).click(), expected: 2 },
]

describe('find in the note', () => {
  test('the rich editor: every match marked, the current one in view, keys and buttons, Escape leaves the caret on it', async () => {
    const { note, context, page, seen } = await openNotePage(bed, LONG_NOTE)
    try {
      const since = bed.service.log.length
      await page.locator('.velnor-editor').click()
      await page.keyboard.press('Control+f')
      await findField(page).waitFor()
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Find in note')
      await page.keyboard.type('needle')
      await waitForCount(page, '1 of 4')
      assert.equal(await page.locator('.velnor-editor .find-match').count(), 4)
      for (const step of STEPS) {
        await step.press(page)
        await waitForCount(page, `${step.expected} of 4`)
        const current = await currentInEditor(page)
        assert.equal(current.line, LINES[MATCH_LINES[step.expected - 1] - 1], step.name)
        assert.ok(current.inView, `${step.name}: the current match is in view`)
      }
      // On the second match now.
      await findField(page).focus()
      await page.keyboard.press('Escape')
      await page.locator('.find-bar').waitFor({ state: 'detached' })
      assert.equal(await page.locator('.velnor-editor .find-match').count(), 0)
      const caret = await page.evaluate(() => {
        const selection = document.getSelection()
        return { text: selection.toString(), line: selection.anchorNode.parentElement.closest('p').textContent, inEditor: document.activeElement.classList.contains('velnor-editor') }
      })
      assert.deepEqual(caret, { text: 'needle', line: LINES[89], inEditor: true })
      // The marks were never content: nothing was saved.
      await runFor(page, 2000)
      assert.deepEqual(puts(note.id, since), [])
      assert.deepEqual(seen.errors, [])
    } finally {
      await context.close()
    }
  })

  test('the Markdown view: the current match selected and scrolled into view, Escape puts the caret there', async () => {
    const { context, page, seen } = await openNotePage(bed, LONG_NOTE)
    try {
      await page.locator('[title="Toggle Markdown source"]').click()
      const source = page.getByPlaceholder('Write markdown here...')
      await page.waitForFunction(() => document.querySelector('textarea.markdown-source')?.value.includes('Line 200'), null, POLL)
      await source.click()
      await page.keyboard.press('Control+f')
      await findField(page).waitFor()
      await page.keyboard.type('NEEDLE')
      await waitForCount(page, '1 of 4')
      const matchAt = (line) => {
        const text = LINES.join('\n\n')
        const lineStart = text.indexOf(LINES[line - 1])
        const offset = text.toLowerCase().indexOf('needle', lineStart)
        return [offset, offset + 'needle'.length]
      }
      const selected = () =>
        page.evaluate(() => {
          const field = document.querySelector('textarea.markdown-source')
          return [field.selectionStart, field.selectionEnd]
        })
      for (const step of STEPS.slice(0, 8)) {
        await step.press(page)
        await waitForCount(page, `${step.expected} of 4`)
        assert.deepEqual(await selected(), matchAt(MATCH_LINES[step.expected - 1]), step.name)
      }
      await page.keyboard.press('F3')
      await page.keyboard.press('F3')
      await waitForCount(page, '3 of 4')
      // Line 150's place is well down the field: it is scrolled there.
      const view = await page.evaluate(() => {
        const field = document.querySelector('textarea.markdown-source')
        return { scrollTop: field.scrollTop, scrollHeight: field.scrollHeight }
      })
      assert.ok(view.scrollTop > view.scrollHeight / 2, `scrolled to the match: ${JSON.stringify(view)}`)
      await page.keyboard.press('Escape')
      await page.locator('.find-bar').waitFor({ state: 'detached' })
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('markdown-source')), true)
      assert.deepEqual(await selected(), matchAt(150))
      assert.deepEqual(seen.errors, [])
    } finally {
      await context.close()
    }
  })

  test('a note opened from the search dialog opens with the searched words in the find bar and the first match in view', async () => {
    const { others, context, page } = await openNotePage(bed, { title: 'Other', content: '<p>nothing here</p>' }, [LONG_NOTE])
    try {
      await page.keyboard.press('Control+k')
      await page.locator('.search-dialog .search-field').waitFor()
      await page.keyboard.type('needle')
      await runFor(page, 250)
      await page.locator('.search-result').first().waitFor()
      await page.keyboard.press('Enter')
      await page.waitForURL(`**/notes/${others[0].id}`)
      await waitForCount(page, '1 of 4')
      assert.equal(await findField(page).inputValue(), 'needle')
      const current = await currentInEditor(page)
      assert.equal(current.line, LINES[19])
      assert.ok(current.inView, 'the first match is in view')
      assert.equal(await countText(page), '1 of 4')
    } finally {
      await context.close()
    }
  })
})
