// Exports and a backup into a folder on a full disk, in the real program: nothing says "Saved",
// no empty file is left, an older export there keeps its bytes, the backup's line gives the
// system's reason, and once there is room again the same export is written whole.
import { test, before, after, afterEach } from 'node:test'
import assert from 'node:assert/strict'
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { launch, makeHome, waitForFileText } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { showSettings, signInMain } from './support/settings.mjs'
import { fillDisk, freeDisk, smallDisk, unmountAll } from './support/smallDisk.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { messageOf } from '../support/settingsCards.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())
afterEach(unmountAll)

const OLDER_EXPORT = '## Plan\n\nan older export, kept'

/** Picks `format` in the note's export menu; resolves with the line the page shows for the failed save. */
async function exportFailing(main, format) {
  const logged = main.waitForEvent('console', { predicate: (message) => message.text().startsWith('Save failed'), timeout: 15000 })
  await main.click('[title="Export"]')
  await main.click(`text=${format}`)
  await logged
  return (await main.locator('.export-failure').textContent()).trim()
}

test('exports and a backup into a full folder say no success and leave no empty file; an older export keeps its bytes', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>a short note</p>' })
  const home = makeHome()
  const outside = mkdtempSync(path.join(tmpdir(), 'velnor-full-'))
  try {
    const disk = smallDisk(path.join(outside, 'disk'))
    const older = path.join(disk, 'older.html')
    writeFileSync(older, OLDER_EXPORT)
    const filler = fillDisk(disk)
    const fresh = path.join(disk, 'Plan.md')
    const backup = path.join(disk, 'velnor-backup.json')
    const answers = path.join(home.HOME, 'dialog-answers.json')
    writeFileSync(
      answers,
      JSON.stringify([
        { dialog: 'save', path: fresh },
        { dialog: 'save', path: older },
        { dialog: 'save', path: backup },
        { dialog: 'save', path: fresh },
      ]),
    )
    const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
    try {
      const { main } = app
      await signInMain(main, service, account)
      await openNote(main, note)
      await main.waitForSelector('.velnor-editor', { timeout: 15000 })

      assert.equal(await exportFailing(main, 'Markdown (.md)'), 'Could not save Plan.md: No space left on device')
      assert.equal(await main.locator('.export-toast', { hasText: 'Saved to' }).count(), 0)
      assert.equal(existsSync(fresh), false)

      // Over an older export, the overwrite already agreed to in the dialog.
      assert.equal(await exportFailing(main, 'HTML (.html)'), 'Could not save older.html: No space left on device')
      assert.equal(await main.locator('.export-toast', { hasText: 'Saved to' }).count(), 0)
      assert.equal(readFileSync(older, 'utf8'), OLDER_EXPORT)

      await showSettings(main)
      await main.getByRole('tab', { name: 'Plan & Data' }).click()
      await main.getByRole('button', { name: 'Export All Notes' }).click()
      const line = messageOf(main, 'Data & Backup')
      await line.getByText(`failed to write file at path: ${backup} with error: No space left on device`).waitFor({ timeout: 15000 })
      assert.ok((await line.evaluate((element) => [...element.classList])).includes('error'), 'the line is shown as an error')
      assert.equal(existsSync(backup), false)
      assert.deepEqual(readdirSync(disk).sort(), ['.filler', 'older.html'])

      // With room again, the same export is written whole.
      freeDisk(filler)
      await openNote(main, note)
      await main.waitForSelector('.velnor-editor', { timeout: 15000 })
      await main.click('[title="Export"]')
      await main.click('text=Markdown (.md)')
      await main.waitForSelector(`.export-toast >> text=Saved to ${fresh}`)
      assert.equal(await waitForFileText(fresh, (text) => text.length > 0), 'a short note')
    } finally {
      await app.close()
    }
  } finally {
    unmountAll()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})
