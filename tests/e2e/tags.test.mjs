// Tags through their panels: created and coloured in the sidebar section, assigned on the note
// page, and used as the list's filter.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { signedInApp } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { readState, readStorageJson } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

test('tags are created, coloured, assigned to a note and used as a filter', async () => {
  const account = addAccount(bed.service)
  const inbox = bed.service.data.inboxOf(account.user.id)
  const tagged = bed.service.data.makeNote(account.user.id, { title: 'Tagged note', parent_id: inbox.id })
  bed.service.data.makeNote(account.user.id, { title: 'Other note', parent_id: inbox.id })
  const { context, page } = await signedInApp(bed, account, `/notes/${tagged.id}`)
  try {
    // The sidebar section: collapsed at first, then a tag without colour and one with a colour.
    await page.getByRole('button', { name: 'Tags' }).click()
    await page.getByText('No tags yet').waitFor()
    await page.locator('.tag-section .tag-add-btn').click()
    const dialog = page.getByRole('dialog', { name: 'Create Tag' })
    await dialog.getByPlaceholder('Tag name').fill(' work ')
    await dialog.getByRole('button', { name: 'Create' }).click()
    await dialog.waitFor({ state: 'hidden' })
    assert.deepEqual(bed.service.requests({ method: 'POST', path: '/api/tags' }).at(-1).json, { name: ' work ' })

    await page.locator('.tag-section .tag-add-btn').click()
    await dialog.getByPlaceholder('Tag name').fill('urgent')
    await dialog.locator('.p-colorpicker-preview').click()
    await page.locator('.p-colorpicker-color-selector').click({ position: { x: 140, y: 20 } })
    await dialog.getByText('Name').click()
    await dialog.getByRole('button', { name: 'Create' }).click()
    await dialog.waitFor({ state: 'hidden' })
    const urgent = bed.service.tagsOf(account.email).find((tag) => tag.name === 'urgent')
    assert.match(urgent.color, /^#[0-9a-f]{6}$/i)
    assert.deepEqual(await page.locator('.tag-row .tag-name').allTextContents(), [' work ', 'urgent'])
    assert.equal((await readStorageJson(page, StorageKeys.cachedTags)).length, 2)

    // The same dialog edits a tag: its name and colour are filled in, and Save renames it.
    await page.locator('.tag-row', { hasText: 'work' }).hover()
    await page.locator('.tag-row', { hasText: 'work' }).getByTitle('Edit tag').click()
    const editDialog = page.getByRole('dialog', { name: 'Edit Tag' })
    assert.equal(await editDialog.getByPlaceholder('Tag name').inputValue(), ' work ')
    await editDialog.getByPlaceholder('Tag name').fill('work')
    await editDialog.getByRole('button', { name: 'Save' }).click()
    await editDialog.waitFor({ state: 'hidden' })
    assert.ok(bed.service.tagsOf(account.email).some((tag) => tag.name === 'work'))
    assert.deepEqual(await page.locator('.tag-row .tag-name').allTextContents(), ['work', 'urgent'])

    // The note page's assigner: an existing tag by search and Enter, a new one by its create row.
    await page.locator('.note-tags .tag-add-btn').click()
    await page.getByPlaceholder('Search or create tag...').fill('URG')
    await page.getByPlaceholder('Search or create tag...').press('Enter')
    await page.locator('.tag-chip', { hasText: 'urgent' }).waitFor()
    await page.locator('.note-tags .tag-add-btn').click()
    await page.getByPlaceholder('Search or create tag...').fill('  Later  ')
    await page.getByRole('button', { name: 'Create "Later"' }).click()
    await page.locator('.tag-chip', { hasText: 'Later' }).waitFor()
    const later = bed.service.tagsOf(account.email).find((tag) => tag.name === 'Later')
    assert.equal(later.color, '#F15A24')
    assert.deepEqual(
      bed.service.data.tagsOfNote(tagged.id).map((tag) => tag.name).sort(),
      ['Later', 'urgent'],
    )

    // Searching for an assigned tag's name offers neither it nor a create row.
    await page.locator('.note-tags .tag-add-btn').click()
    await page.getByPlaceholder('Search or create tag...').fill(' LATER ')
    assert.equal(await page.locator('.tag-dropdown-item').count(), 0)
    assert.equal(await page.locator('.tag-create-section').count(), 0)
    await page.locator('.note-last-change').click()
    assert.equal(await page.locator('.tag-dropdown').count(), 0)

    // The filter lists the tag's notes; the same row switches it off without a request.
    await page.locator('.tag-row', { hasText: 'urgent' }).click()
    await page.locator('.tag-row.tag-active', { hasText: 'urgent' }).waitFor()
    await page.locator('.notes-area .section-label', { hasText: 'Filtered Pages' }).waitFor()
    // The label shows as soon as the filter is on; its rows when the service answers.
    await page.locator('.notes-area .note-row').first().waitFor()
    assert.deepEqual(await page.locator('.notes-area .note-row .row-label').allTextContents(), ['Tagged note'])
    const filterRequests = bed.service.requests({ path: `/api/tags/${urgent.id}/notes` }).length
    await page.locator('.tag-row', { hasText: 'urgent' }).click()
    // Off again: both notes are back among the recent ones.
    await page.waitForFunction(() => document.querySelectorAll('.notes-area .note-row').length === 2)
    assert.equal(bed.service.requests({ path: `/api/tags/${urgent.id}/notes` }).length, filterRequests)

    // Deleting the active filter's tag clears the filter.
    await page.locator('.tag-row', { hasText: 'urgent' }).click()
    await page.locator('.tag-row.tag-active').waitFor()
    await page.locator('.tag-row', { hasText: 'urgent' }).hover()
    await page.locator('.tag-row', { hasText: 'urgent' }).getByTitle('Delete tag').click()
    await page.waitForFunction(() => document.querySelectorAll('.tag-row').length === 2)
    assert.equal(await readState(page, ({ tags }) => tags.activeTagId), null)

    // Removing a chip unlinks the tag.
    await page.getByRole('button', { name: 'Remove tag Later', exact: true }).click()
    await page.waitForFunction(() => document.querySelectorAll('.tag-chip').length === 0)
    assert.deepEqual(bed.service.data.tagsOfNote(tagged.id), [])
  } finally {
    await context.close()
  }
})
