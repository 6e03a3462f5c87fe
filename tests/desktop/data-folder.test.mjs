// The data folder on a disk that cannot take writes, in the real program: the engine keeps what
// the page stores in memory and fails to write it out without a word, so the page asks the host.
// Offline with the disk full, an edit is never shown "Saved"; once there is room it is saved
// without a keystroke and survives a restart. Started with the folder read-only, the sign-in page
// says which folder and why, and an offline edit is not shown saved. Online with the disk full,
// saves reach the service, and what was stored just before the disk filled (the session) is
// written out again once there is room: the engine drops a write it failed to write out.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome } from './support/harness.mjs'
import { mountDataFolder } from './support/dataFolder.mjs'
import { openNote, sendsQueueAtNextStart, typeAtEnd, waitForQueued } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { badgeShows, badgeTexts, watchSaveBadge } from '../support/saveBadge.mjs'
import { readStorage, readStorageJson, storedQueue } from '../support/stores.mjs'
import { cachedNoteKey } from '../../frontend/core/storage.js'

const NOT_SAVED_FULL = 'Not saved: the disk is full. The text stays here, and it is saved once there is room.'
const NOT_SAVED_SINCE_START =
  'Not saved: the data folder could not be written when Velnor started (Read-only file system). Copy the text elsewhere, make the folder writable and start Velnor again.'
const timeout = 30000

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const putContents = (since, note) => service.requestsSince(since, { method: 'PUT', path: `/api/notes/${note.id}` }).map((r) => r.json.content)
/** Waits until the badge has shown `text` `times` times since it was first watched. */
const badgeShowed = (main, text, times) =>
  main.waitForFunction(([wanted, count]) => window.__badges.filter((shown) => shown === wanted).length >= count, [text, times], { timeout })

/** Waits until the engine's files of page storage hold `text` (an ASCII value is stored as it is). */
async function untilOnDisk(data, text, timeoutMs = timeout) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    if (data.storageFilesHold(text)) return
    if (Date.now() > deadline) throw new Error(`page storage on disk never held ${text}`)
    await new Promise((resolve) => setTimeout(resolve, 200))
  }
}

/** A run on `home`; `work(main)` runs in it, and the service answers again afterwards. */
async function signedInRun(home, work) {
  const run = await launch({ home })
  try {
    await work(run.main)
  } finally {
    await run.close()
    service.setUnreachable(false)
  }
}

/** A signed-in run on `home` with `note` open and its copy stored; `work(main)` runs in it. */
const signedInWithNote = (home, account, note, work) =>
  signedInRun(home, async (main) => {
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.waitForFunction((key) => localStorage.getItem(key) !== null, cachedNoteKey(note.id), { timeout })
    await work?.(main)
  })

/**
 * A new account with a note "Plan", and a home whose data folder is a tmpfs of its own, for
 * `work({account, note, home, data})`; the mount and the home go afterwards.
 */
async function withDataFolder(work) {
  const account = addAccount(service)
  const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
  const home = makeHome()
  const data = mountDataFolder(home)
  try {
    await work({ account, note, home, data })
  } finally {
    data.unmount()
    home.remove()
  }
}

test('offline with a full data folder an edit is never shown "Saved"; with room again it is saved without a keystroke and survives a restart', async () => {
  await withDataFolder(async ({ account, note, home, data }) => {
    await signedInWithNote(home, account, note, async (main) => {
      service.setUnreachable(true)
      data.fill()
      await watchSaveBadge(main)
      // Two bursts of typing, each saved after its pause: neither is taken for saved.
      await typeAtEnd(main, ' typed while full')
      await badgeShowed(main, NOT_SAVED_FULL, 1)
      await typeAtEnd(main, ' and more')
      await badgeShowed(main, NOT_SAVED_FULL, 2)
      assert.ok(!(await badgeTexts(main)).includes('Saved'), (await badgeTexts(main)).join(' | '))
      assert.equal(await main.locator('.note-editor .ProseMirror').textContent(), 'start typed while full and more')
      // Nothing of it was stored, so nothing lives in the engine's memory alone.
      assert.deepEqual(await storedQueue(main), [])
      assert.equal((await readStorageJson(main, cachedNoteKey(note.id))).content, '<p>start</p>')

      // Room again: what the page held is stored with no key pressed.
      data.free()
      await badgeShows(main, 'Saved')
      await waitForQueued(main, 'update', note.id)
      assert.equal((await readStorageJson(main, cachedNoteKey(note.id))).content, '<p>start typed while full and more</p>')
    })
    await sendsQueueAtNextStart(home, service, async (since) => {
      assert.deepEqual(putContents(since, note), ['<p>start typed while full and more</p>'])
      assert.equal(service.data.notes.get(note.id).content, '<p>start typed while full and more</p>')
    })
  })
})

test('started with 15 MiB free on the data folder, an offline edit is saved and kept over a restart', async () => {
  await withDataFolder(async ({ account, note, home, data }) => {
    await signedInWithNote(home, account, note)
    data.fillLeaving(15)
    await signedInRun(home, async (main) => {
      await openNote(main, note)
      service.setUnreachable(true)
      await watchSaveBadge(main)
      await typeAtEnd(main, ' typed with little room')
      await badgeShows(main, 'Saved')
      assert.ok(!(await badgeTexts(main)).some((text) => text.startsWith('Not saved')), (await badgeTexts(main)).join(' | '))
    })
    await sendsQueueAtNextStart(home, service, async (since) => {
      assert.deepEqual(putContents(since, note), ['<p>start typed with little room</p>'])
    })
  })
})

test('online with a full data folder the saves reach the service, and after room comes back a restart is still signed in', async () => {
  await withDataFolder(async ({ account, note, home, data }) => {
    let typed = 'start'
    await signedInWithNote(home, account, note, async (main) => {
      data.fill()
      await watchSaveBadge(main)
      // A dozen saves, each once the last one's answer is shown. While the disk is full the page
      // stores nothing of a save (its caches are held back), so there is no write-out of the
      // engine to wait for between them.
      for (let burst = 0; burst < 12; burst += 1) {
        const words = ` burst ${burst} ${'words '.repeat(8).trim()}`
        typed += words
        await typeAtEnd(main, words)
        await badgeShowed(main, 'Saved', burst + 1)
      }
      assert.equal(service.data.notes.get(note.id).content, `<p>${typed}</p>`)
      // Room again: the session stored before the disk filled reaches the disk this time.
      const refreshToken = await readStorage(main, 'refresh_token')
      data.free()
      await untilOnDisk(data, refreshToken)
    })
    const run = await launch({ home })
    try {
      // What was stored just before the disk filled was written out again once it had room.
      await run.main.waitForFunction(() => location.pathname === '/' || location.pathname === '/login', null, { timeout })
      assert.equal(await run.main.evaluate(() => location.pathname), '/')
      await run.main.locator('.recent-grid').waitFor({ timeout })
    } finally {
      await run.close()
    }
  })
})

test('started with a read-only data folder, the sign-in page says which folder cannot be written and why, and an offline edit is not shown saved', async () => {
  await withDataFolder(async ({ account, note, home, data }) => {
    await signedInWithNote(home, account, note)
    data.makeReadOnly()
    const run = await launch({ home })
    try {
      const { main } = run
      await main.waitForFunction(() => location.pathname === '/login', null, { timeout })
      const line = main.locator('.disk-problem')
      await line.waitFor({ timeout })
      assert.equal(
        (await line.textContent()).trim(),
        `Velnor cannot save to ${data.storage}: Read-only file system. Nothing you do now is kept after Velnor ends: make the folder writable and start Velnor again.`,
      )
      assert.equal(await line.getAttribute('role'), 'alert')

      // Signed in again all the same, an offline edit says that it is not saved.
      await signInMain(main, service, account)
      await openNote(main, note)
      service.setUnreachable(true)
      await watchSaveBadge(main)
      await typeAtEnd(main, ' typed read-only')
      await badgeShows(main, NOT_SAVED_SINCE_START)
      assert.ok(!(await badgeTexts(main)).includes('Saved'))
      assert.equal(await main.locator('.note-editor .ProseMirror').textContent(), 'start typed read-only')
    } finally {
      await run.close()
      service.setUnreachable(false)
    }
  })
})
