// The Spelling section of Settings in the built app, with the bridge stub for the host: the
// languages there are dictionaries for, a change sent as the whole setting, a refusal shown and
// undone, and no dictionary said so.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { addAccount } from '../support/accounts.mjs'
import { hostCalls, messageOf, openSettings } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const ON_IN_ENGLISH = { enabled: true, languages: ['en-US'], available: ['de-DE', 'en-US'] }
const language = (page, name) => page.getByRole('checkbox', { name })
const spellingSwitch = (page) => page.getByRole('checkbox', { name: 'Check Spelling' })
const setCalls = async (page) => (await hostCalls(page, ['set_spelling'])).map((call) => call.args)

describe('Spelling section', () => {
  test('shows the setting, and each change sends the whole of it', async () => {
    const { context, page } = await openSettings(bed, addAccount(bed.service), { answers: { get_spelling: ON_IN_ENGLISH, set_spelling: null } })
    try {
      await spellingSwitch(page).waitFor()
      assert.equal(await spellingSwitch(page).isChecked(), true)
      assert.equal(await language(page, 'English (United States)').isChecked(), true)
      assert.equal(await language(page, 'German (Germany)').isChecked(), false)

      await language(page, 'German (Germany)').click()
      await messageOf(page, 'Spelling').getByText('Spelling is checked in German (Germany), English (United States)').waitFor()
      await language(page, 'English (United States)').click()
      await messageOf(page, 'Spelling').getByText('Spelling is checked in German (Germany)').waitFor()
      await spellingSwitch(page).click()
      await messageOf(page, 'Spelling').getByText('Spelling is not checked').waitFor()
      assert.equal(await language(page, 'German (Germany)').count(), 0)
      assert.deepEqual(await setCalls(page), [
        { enabled: true, languages: ['de-DE', 'en-US'] },
        { enabled: true, languages: ['de-DE'] },
        { enabled: false, languages: ['de-DE'] },
      ])
    } finally {
      await context.close()
    }
  })

  test('a refused change is shown and the boxes show the setting as it was', async () => {
    const refusal = 'Choose at least one spelling language'
    const { context, page } = await openSettings(bed, addAccount(bed.service), { answers: { get_spelling: ON_IN_ENGLISH }, refusals: { set_spelling: refusal } })
    try {
      await language(page, 'English (United States)').click()
      await messageOf(page, 'Spelling').getByText(`Failed to update: ${refusal}`).waitFor()
      assert.equal(await language(page, 'English (United States)').isChecked(), true)
      assert.equal(await spellingSwitch(page).isChecked(), true)
    } finally {
      await context.close()
    }
  })

  for (const [name, answers] of [
    ['no dictionary', { get_spelling: { enabled: false, languages: [], available: [] } }],
    ['a host that cannot say', {}],
  ]) {
    test(`with ${name}, the section says spelling is not checked`, async () => {
      const { context, page } = await openSettings(bed, addAccount(bed.service), { answers })
      try {
        await page.getByText('No spelling dictionary is installed, so spelling is not checked.').waitFor()
        assert.equal(await spellingSwitch(page).count(), 0)
      } finally {
        await context.close()
      }
    })
  }
})
