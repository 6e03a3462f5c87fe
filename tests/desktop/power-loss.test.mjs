// Work that only the page storage holds survives the program and its engine processes being
// killed at once (a crash, a power loss): offline edits, offline new notes and a fresh sign-in;
// and a kill while the replay's creation is on its way does not make the note twice.
// The engine writes page storage to disk on a schedule of its own; each case waits until what
// it needs is in the profile's files on disk, then kills at the moment the case names.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { killProgramTree, launch, makeHome, waitFor } from './support/harness.mjs'
import { makeNote, openNote, sendsQueueAtNextStart, typeAtEnd, waitForQueueSent, waitForQueued } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { waitForPageStorage } from './support/pageStorage.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { readState, readStorage } from '../support/stores.mjs'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'

// Each kill comes this long after the last key, as a user who walks away from a crashing
// program would leave it.
const KILL_AFTER_LAST_KEY_MS = 8000
// Without prompt writes the engine puts a change on disk up to a minute after the write before
// it; well within that, a change must be on disk.
const ON_DISK_WITHIN_MS = 20000

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test("the engine runs with prompt page-storage writes, the program's switch before the user's own flags", async () => {
  const home = makeHome()
  // The engine answers with its command line only when it runs for automation.
  const app = await launch({ home, env: { QTWEBENGINE_CHROMIUM_FLAGS: '--disable-gpu --enable-automation' } })
  try {
    const session = await app.browser.newBrowserCDPSession()
    const { arguments: args } = await session.send('Browser.getBrowserCommandLine')
    const at = (flag) => args.indexOf(flag)
    assert.ok(at('--enable-aggressive-domstorage-flushing') > 0, args.join(' '))
    assert.ok(at('--enable-aggressive-domstorage-flushing') < at('--disable-gpu') && at('--disable-gpu') < at('--enable-automation'), args.join(' '))
  } finally {
    await app.close()
    home.remove()
  }
})

const OFFLINE_NOTE = { title: 'Written offline', text: 'made while the service was down', content: '<p>made while the service was down</p>' }

const sleepUntil = (at) => new Promise((r) => setTimeout(r, Math.max(0, at - Date.now())))
// The contents of the account's notes on the service that carry the offline note's title.
const madeOffline = (account) => service.notesOf(account.email).filter((n) => n.title === OFFLINE_NOTE.title).map((n) => n.content)
const queue = (storage) => JSON.parse(storage.get(StorageKeys.offlineMutations) ?? '[]')
const noteCopy = (storage, id) => JSON.parse(storage.get(cachedNoteKey(id)) ?? 'null')

// With the service unreachable: "New Note", a title and a body.
const makeNoteOffline = (main) => makeNote(main, OFFLINE_NOTE)

// Whether page storage holds the note made offline, with its creation queued.
function offlineNoteOnDisk(storage, { id }) {
  const copy = noteCopy(storage, id)
  return queue(storage).some((e) => e.action === 'create' && e.noteId === id) && copy?.title === OFFLINE_NOTE.title && copy?.content === OFFLINE_NOTE.content
}

const cases = [
  {
    name: 'an offline edit of a note',
    async work(main, note) {
      await typeAtEnd(main, ' offline words')
      const lastKey = Date.now()
      await waitForQueued(main, 'update', note.id)
      return { lastKey, id: note.id }
    },
    onDisk: (storage, { id }) =>
      queue(storage).some((e) => e.action === 'update' && e.noteId === id) && noteCopy(storage, id)?.content === '<p>start online offline words</p>',
    delivered(account, note, since) {
      const puts = service.requestsSince(since, { method: 'PUT', path: `/api/notes/${note.id}` })
      assert.deepEqual(
        puts.map((r) => r.json.content),
        ['<p>start online offline words</p>'],
      )
      assert.equal(service.data.notes.get(note.id).content, '<p>start online offline words</p>')
    },
  },
  {
    name: 'a note made offline',
    work: makeNoteOffline,
    onDisk: offlineNoteOnDisk,
    delivered(account, note, since) {
      const posts = service.requestsSince(since, { method: 'POST', path: '/api/notes' })
      assert.deepEqual(
        posts.map((r) => [r.json.title, r.json.content]),
        [[OFFLINE_NOTE.title, OFFLINE_NOTE.content]],
      )
      assert.deepEqual(madeOffline(account), [OFFLINE_NOTE.content])
    },
  },
]

for (const kind of cases) {
  test(`${kind.name}, the program killed ${KILL_AFTER_LAST_KEY_MS / 1000} s after the last key, reaches the service once at the next start`, async () => {
    const account = addAccount(service)
    const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
    const home = makeHome()
    try {
      const first = await launch({ home })
      try {
        await signInMain(first.main, service, account)
        await openNote(first.main, note)
        // A save while online, on disk before the service goes: the engine has written page
        // storage once already, so the offline change waits for its next write.
        await typeAtEnd(first.main, ' online')
        await service.waitForRequest({ method: 'PUT', path: `/api/notes/${note.id}` }, { since: 0, timeoutMs: 20000 })
        await waitForPageStorage(home, (s) => noteCopy(s, note.id)?.content === '<p>start online</p>', 'the online save', ON_DISK_WITHIN_MS)

        service.setUnreachable(true)
        const work = await kind.work(first.main, note)
        await waitForPageStorage(home, (s) => kind.onDisk(s, work), `${kind.name} and its queue entry`, work.lastKey + ON_DISK_WITHIN_MS - Date.now())
        // Should a loaded machine take longer than that to write, the kill waits for the write:
        // the case is what the engine wrote by then, and the limit above is how prompt it must be.
        await sleepUntil(work.lastKey + KILL_AFTER_LAST_KEY_MS)
        await killProgramTree(first.child)
      } finally {
        await first.close()
        service.setUnreachable(false)
      }

      await sendsQueueAtNextStart(home, service, (since) => kind.delivered(account, note, since))
    } finally {
      home.remove()
    }
  })
}

test('a sign-in after a mistyped password, the program killed 15 s after "Sign In", is still signed in at the next start', async () => {
  const account = addAccount(service)
  const home = makeHome()
  try {
    const first = await launch({ home })
    let token
    try {
      const { main } = first
      await main.waitForFunction(() => location.pathname === '/login', null, { timeout: 15000 })
      await main.getByLabel('Server URL').fill(service.url)
      await main.getByLabel('Email').fill(account.email)
      // The refused attempt stores the server address, which the engine writes out first.
      await main.getByLabel('Password', { exact: true }).fill(`${account.password}-mistyped`)
      await main.getByRole('button', { name: 'Sign In' }).click()
      await main.locator('.error-box', { hasText: 'Invalid email or password' }).waitFor({ timeout: 15000 })
      await waitForPageStorage(home, (s) => s.get(StorageKeys.serverUrl) === service.url, 'the server address', ON_DISK_WITHIN_MS)

      await main.getByLabel('Password', { exact: true }).fill(account.password)
      await main.getByRole('button', { name: 'Sign In' }).click()
      const signedIn = Date.now()
      await main.waitForFunction(() => location.pathname === '/', null, { timeout: 15000 })
      token = await readStorage(main, StorageKeys.accessToken)
      const sessionOnDisk = (s) => s.get(StorageKeys.accessToken) === token && s.has(StorageKeys.refreshToken) && s.has(StorageKeys.user)
      await waitForPageStorage(home, sessionOnDisk, 'the session', signedIn + ON_DISK_WITHIN_MS - Date.now())
      await sleepUntil(signedIn + 15000)
      await killProgramTree(first.child)
    } finally {
      await first.close()
    }

    const since = service.log.length
    const second = await launch({ home })
    try {
      await second.main.waitForFunction(() => location.pathname === '/', null, { timeout: 15000 })
      const list = await service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since, timeoutMs: 20000 })
      assert.equal(list.headers.authorization, `Bearer ${token}`)
    } finally {
      await second.close()
    }
  } finally {
    home.remove()
  }
})
test('a kill while the replay sends a creation that the service still makes: the note is there once after the next start', async () => {
  const account = addAccount(service)
  const home = makeHome()
  try {
    const first = await launch({ home })
    try {
      await signInMain(first.main, service, account)
      service.setUnreachable(true)
      const made = await makeNoteOffline(first.main)
      // The quit comes once the note is on disk, so that the next start replays it whatever
      // became of the page's last writes on the way out.
      await waitForPageStorage(home, (s) => offlineNoteOnDisk(s, made), 'the note made offline', ON_DISK_WITHIN_MS)
    } finally {
      await first.close()
      service.setUnreachable(false)
    }

    const slow = service.when({ method: 'POST', path: '/api/notes', times: 1 }).delay(3000)
    const since = service.log.length
    const second = await launch({ home })
    try {
      await service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since, timeoutMs: 60000 })
      await killProgramTree(second.child)
    } finally {
      await second.close()
      slow.remove()
    }
    await waitFor(() => madeOffline(account).length === 1, 'the service to make the note the killed program asked for', 10000).catch((error) => {
      const posts = service.requestsSince(since, { method: 'POST', path: '/api/notes' }).map((r) => r.body)
      throw new Error(`${error.message}; the service holds ${madeOffline(account).length} such notes after ${JSON.stringify(posts)}`)
    })

    const thirdSince = service.log.length
    const third = await launch({ home })
    try {
      await waitForQueueSent(third.main)
      await third.main.getByRole('button', { name: 'New Note', exact: true }).waitFor({ timeout: 20000 })
      // The replay found the note the cut-short request made and took it for its own.
      assert.deepEqual(service.requestsSince(thirdSince, { method: 'POST', path: '/api/notes' }), [])
      assert.deepEqual(madeOffline(account), [OFFLINE_NOTE.content])
      const listed = await readState(third.main, ({ notes }, title) => notes.notes.filter((n) => n.title === title).map((n) => n.id), OFFLINE_NOTE.title)
      assert.deepEqual(
        listed,
        service.notesOf(account.email).filter((n) => n.title === OFFLINE_NOTE.title).map((n) => n.id),
      )
    } finally {
      await third.close()
    }
  } finally {
    home.remove()
  }
})
