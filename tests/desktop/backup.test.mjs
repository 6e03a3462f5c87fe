// A backup inside the real program: exported through the host's save dialog and file service,
// byte-exact on disk, then imported through the open dialog into a second account.
import assert from 'node:assert/strict'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { after, before, test } from 'node:test'
import { addAccount } from '../support/accounts.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { launch, makeHome } from './support/harness.mjs'
import { showSettings, signInMain } from './support/settings.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const TITLE = 'Grüße — 日本語 ✓ 🚀'

async function openPlanTab(main, service, account) {
  await signInMain(main, service, account)
  await showSettings(main)
  await main.getByRole('tab', { name: 'Plan & Data' }).click()
}

test('an export is written byte-exact and imports into a second account', async () => {
  const outside = mkdtempSync(path.join(os.tmpdir(), 'velnor-backup-'))
  const file = path.join(outside, 'my-backup.json')
  const home = makeHome()
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: file }, { dialog: 'open', path: file }]))

  const source = addAccount(service)
  const notebook = service.data.makeNote(source.user.id, { title: 'Reise', type: 'folder' })
  service.data.makeNote(source.user.id, { title: TITLE, content: '<p>naïve café</p>', parent_id: notebook.id })
  const tag = { id: 'tag-1', user_id: source.user.id, name: 'Ünïcode', color: null }
  service.data.tags.set(tag.id, tag)

  const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
  try {
    const { main } = app
    await openPlanTab(main, service, source)
    await main.getByRole('button', { name: 'Export All Notes' }).click()
    await main.getByText('Backup saved — 2 notes exported').waitFor({ timeout: 15000 })

    const bytes = readFileSync(file)
    const backup = JSON.parse(bytes.toString('utf8'))
    assert.deepEqual(bytes, Buffer.from(JSON.stringify(backup, null, 2), 'utf8'))
    assert.equal(backup.notes[1].title, TITLE)
    assert.deepEqual(backup.tags, [{ id: 'tag-1', name: 'Ünïcode', color: null }])

    const target = addAccount(service)
    await openPlanTab(main, service, target)
    await main.getByRole('button', { name: 'Import Backup' }).click()
    await main.getByText('Restored 2 items from backup').waitFor({ timeout: 15000 })
    const made = service.notesOf(target.email)
    const folder = made.find((note) => note.title === 'Reise')
    assert.equal(made.find((note) => note.title === TITLE).parent_id, folder.id)
    assert.equal(made.find((note) => note.title === TITLE).content, '<p>naïve café</p>')
    assert.deepEqual(service.tagsOf(target.email).map((t) => t.name), ['Ünïcode'])
  } finally {
    await app.close()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})
