// The sidebar's notes tree with the keyboard alone, against the fake service: one Tab stop, the
// arrows, Home and End, type-ahead, opening and closing, Enter on a note (the focus in its title
// field), F2, Delete and the row menu; and axe over the tree.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { seededAccount } from '../support/seededAccount.mjs'
import { sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { axeViolations, describeViolations, splitFindings } from '../support/axe.mjs'

const bed = sharedTestBed()

/** The focused element as "name|level", or what else has the focus. */
const focused = (page) =>
  page.evaluate(() => {
    const element = document.activeElement
    if (element?.getAttribute('role') !== 'treeitem') return element?.matches('textarea.note-title') ? `title:${element.value}` : element?.tagName
    return `${element.getAttribute('aria-label') ?? element.textContent.trim()}|${element.getAttribute('aria-level')}`
  })

async function press(page, keys) {
  const seen = []
  for (const key of keys) {
    await page.keyboard.press(key)
    seen.push(await focused(page))
  }
  return seen
}

const item = (page, name) => page.locator('.notes-tree [role="treeitem"]').filter({ hasText: new RegExp(`^${name}$`) }).first()
const expandedOf = (page, name) => item(page, name).getAttribute('aria-expanded')

test('the notes tree is one Tab stop whose keys move, open, close, find by letters and open a note with the focus in its title', async () => {
  const { account, note } = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/notes/${note.id}`)
    await page.locator('textarea.note-title').waitFor()
    await page.locator('.notes-tree [role="treeitem"][aria-label="Projects"]').waitFor()

    // The open note's row is the tree's one stop.
    const stops = await page.locator('.notes-tree [tabindex="0"]').evaluateAll((all) => all.map((e) => e.getAttribute('aria-label')))
    assert.deepEqual(stops, ['Plan'])
    assert.equal(await page.locator('.notes-tree [tabindex="0"]').getAttribute('aria-current'), 'page')
    await page.locator('.notes-tree [tabindex="0"]').focus()

    const firstRecent = await page.locator('#notes-tree-recent [role="treeitem"]').first().getAttribute('aria-label')
    assert.deepEqual(await press(page, ['Home', 'ArrowDown', 'End', 'ArrowUp']), ['Recent|1', `${firstRecent}|2`, 'Trash|2', 'System|1'])
    // Left closes an open group, Right opens it and then enters it.
    await press(page, ['ArrowLeft'])
    assert.equal(await expandedOf(page, 'System'), 'false')
    assert.equal(await page.locator('.notes-tree [data-tree-kind="trash"]').count(), 0)
    assert.deepEqual(await press(page, ['ArrowRight', 'ArrowRight']), ['System|1', 'Trash|2'])
    assert.equal(await expandedOf(page, 'System'), 'true')
    assert.deepEqual(await press(page, ['ArrowLeft']), ['System|1'], 'Left on a leaf goes to its group')

    // Type-ahead: letters typed together find the item that starts so.
    await press(page, ['Home'])
    await page.keyboard.type('pro')
    assert.equal(await focused(page), 'Projects|2')
    assert.equal(await expandedOf(page, 'Projects'), 'false')
    assert.deepEqual(await press(page, ['ArrowRight']), ['Projects|2'])
    assert.equal(await expandedOf(page, 'Projects'), 'true')
    assert.deepEqual(await press(page, ['ArrowRight', 'ArrowLeft', 'ArrowLeft']), ['Ideas|3', 'Projects|2', 'Projects|2'])
    assert.equal(await expandedOf(page, 'Projects'), 'false')
    assert.deepEqual(await press(page, ['ArrowLeft']), ['Pages|1'])

    // Tab leaves the tree at once, Shift+Tab comes back to the item last focused.
    await page.keyboard.press('Tab')
    assert.equal(await page.evaluate(() => Boolean(document.activeElement?.closest('[role="tree"]'))), false)
    await page.keyboard.press('Shift+Tab')
    assert.equal(await focused(page), 'Pages|1')

    // F2 renames a notebook in its own field, whose keys are the field's; Escape gives the focus back.
    await page.keyboard.type('pr')
    assert.equal(await focused(page), 'Projects|2')
    await page.keyboard.press('F2')
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('aria-label')), 'Notebook name')
    await page.keyboard.press('ArrowLeft')
    await page.keyboard.press('End')
    await page.keyboard.type(' 2')
    await page.keyboard.press('Enter')
    await item(page, 'Projects 2').waitFor()
    assert.equal(await focused(page), 'Projects 2|2')

    // Shift+F10 and the Menu key give the row's actions; Escape closes the menu back to the row.
    await page.keyboard.press('Shift+F10')
    const menu = page.getByRole('menu', { name: 'Projects 2 actions' })
    await menu.waitFor()
    assert.deepEqual(await menu.getByRole('menuitem').allTextContents(), ['New note in notebook', 'Rename notebook', 'Delete notebook'])
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'New note in notebook')
    await page.keyboard.press('ArrowUp')
    assert.equal(await page.evaluate(() => document.activeElement?.textContent), 'Delete notebook')
    await page.keyboard.press('Escape')
    await menu.waitFor({ state: 'detached' })
    assert.equal(await focused(page), 'Projects 2|2')
    await page.keyboard.press('ContextMenu')
    await menu.waitFor()
    await page.keyboard.press('Tab')
    await menu.waitFor({ state: 'detached' })

    // Delete asks first; the default notebook cannot be deleted.
    await item(page, 'Projects 2').focus()
    await page.keyboard.press('Delete')
    const question = page.getByRole('alertdialog').or(page.getByRole('dialog'))
    await question.getByText('Delete Notebook').waitFor()
    await page.keyboard.press('Escape')
    await question.waitFor({ state: 'detached' })
    assert.ok(bed.service.data.notes.get(await item(page, 'Projects 2').getAttribute('data-notebook-id')))

    // Enter on a note opens it with the focus in its title field.
    await item(page, 'Projects 2').focus()
    await press(page, ['ArrowRight', 'ArrowRight'])
    assert.equal(await focused(page), 'Ideas|3')
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.activeElement?.matches('textarea.note-title') && document.activeElement.value === 'Ideas')

    const { counting } = splitFindings(await axeViolations(page))
    assert.deepEqual(counting, [], describeViolations('note page with the tree', counting))
  } finally {
    await context.close()
  }
})
