// axe-core on the note page inside the real program, whose engine is older than the browser of
// the e2e tests: nothing found but the theme's colours and link style, which are printed; and
// every control named in the engine's own accessibility tree.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { settleAnimations } from '../support/animations.mjs'
import { AXE_VERSION, axeViolations, describeViolations, findingLines, splitFindings } from '../support/axe.mjs'
import { badlyNamed, controlNames } from '../support/controlNames.mjs'
import { seededAccount } from '../support/seededAccount.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test(`the note page in the program: axe ${AXE_VERSION} finds nothing but the theme's colours, and every control has a name`, async () => {
  const { account, note } = seededAccount(service)
  const home = makeHome()
  const app = await launch({ home })
  try {
    const { main } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.locator('.note-tags .tag-chip').waitFor({ timeout: 30000 })
    await main.locator('.notes-area .tree-row').first().waitFor({ timeout: 30000 })
    const engine = await main.evaluate(() => navigator.userAgent.match(/Chrome\/(\d+)/)?.[1])
    console.log(`engine: Chromium ${engine}`)
    await settleAnimations(main)
    const { counting, reported } = splitFindings(await axeViolations(main))
    for (const line of findingLines('note page in the program', reported)) console.log(`reported only: ${line}`)
    assert.deepEqual(counting, [], describeViolations('note page in the program', counting))
    assert.deepEqual(badlyNamed(await controlNames(app.context, main)), [], 'controls without a name of words')
  } finally {
    await app.close()
    home.remove()
  }
})
