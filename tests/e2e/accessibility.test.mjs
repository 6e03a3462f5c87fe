// axe-core on every page of the built app against the fake service: no finding but the colours
// and the link style, which are the theme's own and only printed; and every control named, as
// the engine names it.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { openApp } from './support/app.mjs'
import { settleAnimations } from '../support/animations.mjs'
import { AXE_VERSION, axeViolations, describeViolations, findingLines, splitFindings } from '../support/axe.mjs'
import { badlyNamed, controlNames } from '../support/controlNames.mjs'
import { seededAccount } from '../support/seededAccount.mjs'
import { preparedPage } from './support/session.mjs'
import { openSettings } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { sessionStorageFor } from '../support/accounts.mjs'

const bed = sharedTestBed()

/** A signed-in page at `path`, once the sidebar's lists are in. */
async function signedInAt(account, path) {
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  await page.goto(bed.appUrl + path)
  await page.locator('.notes-area .tree-row, .notes-area .note-row').first().waitFor()
  await page.locator('.tag-section').waitFor()
  return { context, page }
}

const VIEWS = [
  {
    name: 'sign-in',
    async open() {
      const { context, page } = await openApp(bed, '/login')
      await page.locator('.login-card form').waitFor()
      return { context, page }
    },
  },
  {
    name: 'home',
    async open({ account }) {
      const opened = await signedInAt(account, '/')
      await opened.page.locator('.recent-grid .note-card').first().waitFor()
      return opened
    },
  },
  {
    name: 'note',
    async open({ account, note }) {
      const opened = await signedInAt(account, `/notes/${note.id}`)
      await opened.page.locator('.note-editor .ProseMirror').waitFor()
      await opened.page.locator('.note-tags .tag-chip').waitFor()
      return opened
    },
  },
  {
    name: 'settings',
    async open({ account }) {
      return openSettings(bed, account)
    },
  },
  {
    name: 'trash',
    async open({ account }) {
      const opened = await signedInAt(account, '/trash')
      await opened.page.locator('.trash-item').waitFor()
      return opened
    },
  },
  {
    name: 'search dialog',
    async open({ account }) {
      const opened = await signedInAt(account, '/')
      await opened.page.keyboard.press('Control+k')
      await opened.page.locator('.search-dialog .search-field').waitFor()
      await opened.page.keyboard.type('alpha')
      await opened.page.locator('.search-result').first().waitFor()
      return opened
    },
  },
]

for (const view of VIEWS) {
  test(`the ${view.name} view: axe ${AXE_VERSION} finds nothing but the theme's colours, and every control has a name`, async () => {
    const { context, page } = await view.open(seededAccount(bed.service))
    try {
      // A finding made in the middle of a transition would move from run to run.
      await settleAnimations(page)
      const { counting, reported } = splitFindings(await axeViolations(page))
      for (const line of findingLines(view.name, reported)) console.log(`reported only: ${line}`)
      assert.deepEqual(counting, [], describeViolations(view.name, counting))
      assert.deepEqual(badlyNamed(await controlNames(context, page)), [], 'controls without a name of words')
    } finally {
      await context.close()
    }
  })
}
