// An offline save shown "Saved" survives the program and its engine being killed at once right
// after: the host's journal has it on disk before the badge says so, and the next start puts
// back what page storage lost (the engine writes it out about two seconds later). The same for
// the stand-alone quick note saved while the service is down.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import path from 'node:path'
import { killProgramTree, launch, makeHome, waitForFileText } from './support/harness.mjs'
import { editor, openNote, typeAtEnd, waitForQueueSent } from './support/notePage.mjs'
import { waitForPageStorage } from './support/pageStorage.mjs'
import { preparedQuickNote } from './support/quickNote.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { badgeShows, watchSaveBadge } from '../support/saveBadge.mjs'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

const KILL_AFTER_SAVED_MS = [0, 200, 500, 800]
const timeout = 30000

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

/** A run on `home`; `work(run)` ends it with a kill (or it is closed). */
async function inRun(home, work) {
  const run = await launch({ home })
  try {
    await work(run)
  } finally {
    await run.close()
  }
}

/** Waits until the session is in the engine's files, so that a killed run's successor is signed in. */
const sessionOnDisk = (home) => waitForPageStorage(home, (storage) => Boolean(storage.get('refresh_token')), 'the session', timeout)

test('offline, each word shown "Saved" is kept over a kill at 0, 200, 500 and 800 ms after it, and reaches the service', async () => {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  const home = makeHome()
  try {
    await inRun(home, async ({ main }) => {
      await signInMain(main, service, account)
      await openNote(main, note)
      await sessionOnDisk(home)
    })
    let text = 'start'
    for (const delay of KILL_AFTER_SAVED_MS) {
      await inRun(home, async ({ main, child }) => {
        service.setUnreachable(true)
        await openNote(main, note)
        // What the earlier kills left is back, before this run types.
        assert.equal(await editor(main).textContent(), text)
        await watchSaveBadge(main)
        const word = ` word${delay}`
        await typeAtEnd(main, word)
        text += word
        await badgeShows(main, 'Saved', { timeout })
        await sleep(delay)
        await killProgramTree(child)
      })
    }
    service.setUnreachable(false)
    await inRun(home, async ({ main }) => {
      await waitForQueueSent(main)
      assert.equal(service.data.notes.get(note.id).content, `<p>${text}</p>`)
      // Once the service has it, it leaves the journal: an empty queue and no copy of the note.
      const journal = path.join(home.XDG_DATA_HOME, 'com.velnor.desktop', 'unsent-journal.json')
      const left = JSON.parse(await waitForFileText(journal, (held) => held !== '' && JSON.parse(held)[StorageKeys.offlineMutations] === '[]'))
      assert.equal(left[cachedNoteKey(note.id)], undefined)
    })
  } finally {
    service.setUnreachable(false)
    home.remove()
  }
})

test('offline, a quick note shown "Saved to Inbox" is kept over a kill right after it, and reaches the Inbox', async () => {
  const account = addAccount(service)
  const home = makeHome()
  const words = 'jotted while the service was down'
  const inbox = service.data.inboxOf(account.user.id)
  try {
    await inRun(home, async ({ main }) => {
      await signInMain(main, service, account)
      // The list names the Inbox, where the quick note goes offline too.
      await waitForPageStorage(home, (storage) => (storage.get(StorageKeys.cachedNotes) ?? '').includes(inbox.id), 'the list', timeout)
      await sessionOnDisk(home)
    })
    await inRun(home, async (run) => {
      service.setUnreachable(true)
      const page = await preparedQuickNote(run)
      await page.evaluate((value) => {
        document.getElementById('noteContent').value = value
        document.getElementById('btnSave').click()
      }, words)
      // Polled on a timer: the window is hidden, so it draws no frames.
      await page.waitForFunction(() => document.getElementById('savedToast').classList.contains('visible') || !document.getElementById('errorMsg').hidden, null, {
        timeout,
        polling: 100,
      })
      assert.equal(await page.evaluate(() => document.getElementById('errorMsg').hidden), true, await page.locator('#errorMsg').textContent())
      await killProgramTree(run.child)
    })
    service.setUnreachable(false)
    await inRun(home, async ({ main }) => {
      await waitForQueueSent(main)
      const kept = service.notesOf(account.email).filter((n) => n.type === 'note' && n.parent_id === inbox.id)
      assert.deepEqual(
        kept.map((n) => n.content),
        [`<p>${words}</p>`],
      )
    })
  } finally {
    service.setUnreachable(false)
    home.remove()
  }
})
