// A program for a benchmark: started on a private home, attached over CDP and signed in to the
// fake notes service as a new account holding `notes`, on the home page once its list has come;
// `settings` are settings files written before it starts.
import { chromium } from 'playwright-core'
import { freePort, isMainPage, makeHome, preparePage, startProgram, waitForCdp, waitForPage } from '../../desktop/support/harness.mjs'
import { stopChild } from '../../desktop/support/exits.mjs'
import { signInMain, writeSettingsFiles } from '../../desktop/support/settings.mjs'
import { addAccount } from '../../support/accounts.mjs'

export async function startSignedIn(service, bin, notes = [{ title: 'Plan', content: '<p>start</p>' }], settings = {}) {
  const account = addAccount(service)
  const made = notes.map((fields) => service.data.makeNote(account.user.id, fields))
  const home = makeHome('velnor-bench-')
  writeSettingsFiles(home, settings)
  const port = await freePort()
  const child = startProgram({ home, port, bin })
  const program = {
    child,
    made,
    browser: null,
    main: null,
    /** Closes the debugging connection, which wakes the program up itself. */
    async detach() {
      await program.browser?.close().catch(() => {})
      program.browser = null
    },
    async stop() {
      await program.detach()
      await stopChild(child, 'the program')
      home.remove()
    },
  }
  try {
    program.browser = await chromium.connectOverCDP(await waitForCdp(port, child), { noDefaults: true })
    const context = program.browser.contexts()[0]
    program.main = await preparePage(context, await waitForPage(context, isMainPage))
    await program.main.waitForFunction(() => document.readyState === 'complete')
    const since = service.log.length
    await signInMain(program.main, service, account)
    await service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since, timeoutMs: 30000 })
    await program.main.locator('.recent-grid').waitFor({ timeout: 30000 })
    return program
  } catch (error) {
    await program.stop()
    throw error
  }
}
