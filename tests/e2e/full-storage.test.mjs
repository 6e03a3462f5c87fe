// Page storage that is full, in a real browser with its real quota: unsent work comes before every
// cache (copies of opened notes go first, least recently used first, then the tags and the list,
// never a copy of a queued or refused note), a change nothing can keep is refused rather than
// lost in silence, and the copies of opened notes stay within their budget.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { addAccount } from '../support/accounts.mjs'
import { fillStorage, measureStorageQuota } from '../support/fullStorage.mjs'
import { readStorage, readStorageJson } from '../support/stores.mjs'
import { harnessPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed({ app: false, harness: true })

const NOT_KEPT = 'Not saved: storage is full. The text stays here, and the next save tries again.'
const BUDGET = 1310720
const stamp = '2026-01-01T10:00:00.000Z'
const note = (id, chars, fields = {}) => ({
  id,
  title: id,
  content: `<p>${'n'.repeat(Math.max(0, chars - 7))}</p>`,
  type: 'note',
  parent_id: null,
  version: 2,
  created_at: stamp,
  updated_at: stamp,
  ...fields,
})

// The origin's quota, measured once, in the first page that needs it.
let measured = null
async function quotaFrom(page) {
  measured ??= (await measureStorageQuota(page)).quota
  return measured
}

/** Which of the notes' copies storage holds, and the other keys the tests look at. */
const stored = (page, ids) =>
  page.evaluate(
    ({ copies, keys }) => ({
      copies: copies.filter(([, key]) => localStorage.getItem(key) !== null).map(([id]) => id),
      tags: localStorage.getItem(keys.cachedTags) !== null,
      list: localStorage.getItem(keys.cachedNotes) !== null,
      queue: JSON.parse(localStorage.getItem(keys.offlineMutations) ?? '[]'),
    }),
    { copies: ids.map((id) => [id, cachedNoteKey(id)]), keys: StorageKeys },
  )

/** Saves `fields` of note `id` through the store; answers 'kept' or the error's message. */
const save = (page, id, fields) =>
  page.evaluate(
    ([noteId, changed]) =>
      core
        .useNotesStore()
        .updateNote(noteId, changed)
        .then(
          () => 'kept',
          (error) => error.message,
        ),
    [id, fields],
  )

const grown = (record, chars) => ({ content: record.content.replace('</p>', `${'g'.repeat(chars)}</p>`) })

describe('a refused write of unsent work', () => {
  test('gives up copies of opened notes least recently used first, then the tags and the list, never a queued or refused note', async () => {
    // Three opened notes, used in the order o2, o1, o3; a queued and a refused note; the note
    // edited, queued too, so that no save goes to the service.
    const opened = ['o1', 'o2', 'o3'].map((id) => note(id, 100000))
    const queued = note('queued', 20000)
    const refused = note('refused', 20000, { syncError: 'Note not found' })
    const edited = note('edited', 1000)
    const all = [...opened, queued, refused, edited]
    const storage = {
      [StorageKeys.cacheOwner]: 'u1',
      [StorageKeys.cachedNotes]: JSON.stringify(all.map((n) => ({ ...n, content: n.content.slice(0, 15000) }))),
      [StorageKeys.cachedTags]: JSON.stringify([{ id: 't1', name: 'work', color: '#3b82f6' }]),
      [StorageKeys.offlineMutations]: JSON.stringify([
        { action: 'update', noteId: 'queued' },
        { action: 'update', noteId: 'edited' },
      ]),
      [StorageKeys.refusedNotes]: JSON.stringify(['refused']),
      [StorageKeys.noteCopyOrder]: JSON.stringify(['o2', 'o1', 'o3', 'queued', 'refused', 'edited']),
    }
    for (const record of all) storage[cachedNoteKey(record.id)] = JSON.stringify(record)
    const { context, page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url, storage)
    try {
      const quota = await quotaFrom(page)
      const ids = all.map((n) => n.id)
      const held = ['queued', 'refused', 'edited']
      const queue = [
        { action: 'update', noteId: 'queued' },
        { action: 'update', noteId: 'edited' },
      ]

      // A few more characters: the two least recently used copies make room and a margin.
      assert.ok((await fillStorage(page, { quota })).free < 16)
      assert.equal(await save(page, 'edited', grown(edited, 50)), 'kept')
      assert.deepEqual(await stored(page, ids), { copies: ['o3', ...held], tags: true, list: true, queue })

      // More than the last copy holds: the tags and the list go too.
      assert.ok((await fillStorage(page, { quota, prefix: 'filler_b_' })).free < 16)
      assert.equal(await save(page, 'edited', grown(edited, 150000)), 'kept')
      assert.deepEqual(await stored(page, ids), { copies: held, tags: false, list: false, queue })

      // Nothing left that the service can send again: refused, and storage as it was.
      assert.ok((await fillStorage(page, { quota, prefix: 'filler_c_' })).free < 16)
      const copyBefore = await readStorage(page, cachedNoteKey('edited'))
      assert.equal(await save(page, 'edited', grown(edited, 150010)), NOT_KEPT)
      assert.deepEqual(await stored(page, ids), { copies: held, tags: false, list: false, queue })
      assert.equal(await readStorage(page, cachedNoteKey('edited')), copyBefore)
      const copies = {
        queued: (await readStorageJson(page, cachedNoteKey('queued'))).content.length,
        refused: (await readStorageJson(page, cachedNoteKey('refused'))).syncError,
      }
      assert.deepEqual(copies, { queued: 20000, refused: 'Note not found' })
    } finally {
      await context.close()
    }
  })

  test('a note made offline takes the room of an opened note, and when none is left it is refused and leaves nothing behind', async () => {
    const opened = note('opened', 200000)
    const { context, page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url, {
      [StorageKeys.cacheOwner]: 'u1',
      [cachedNoteKey('opened')]: JSON.stringify(opened),
    })
    bed.service.setUnreachable(true)
    const create = () =>
      page.evaluate(() =>
        core
          .useNotesStore()
          .createNote({ title: 'Made offline', type: 'note' })
          .then(
            (made) => made.id,
            (error) => error.message,
          ),
      )
    const local = () =>
      page.evaluate((keys) => ({
        listed: core.useNotesStore().notes.map((n) => n.id),
        queue: JSON.parse(localStorage.getItem(keys.offlineMutations) ?? '[]'),
        copies: Object.keys(localStorage).filter((key) => key.startsWith(keys.cachedNotePrefix)),
      }), StorageKeys)
    try {
      const quota = await quotaFrom(page)
      await fillStorage(page, { quota })
      const made = await create()
      assert.match(made, /^temp_/)
      assert.deepEqual(await local(), { listed: [made], queue: [{ action: 'create', noteId: made }], copies: [cachedNoteKey(made)] })

      await fillStorage(page, { quota, prefix: 'filler_b_' })
      assert.equal(await create(), NOT_KEPT)
      assert.deepEqual(await local(), { listed: [made], queue: [{ action: 'create', noteId: made }], copies: [cachedNoteKey(made)] })
    } finally {
      bed.service.setUnreachable(false)
      await context.close()
    }
  })
})

describe("another account's change answered after its session ended", () => {
  test('is set aside in the room of the signed-in account\'s opened notes, and sent once when its account signs in again', async () => {
    const first = addAccount(bed.service)
    const second = addAccount(bed.service)
    const note = bed.service.data.makeNote(first.user.id, { title: 'Plan', content: '<p>start</p>' })
    const opened = bed.service.data.makeNote(second.user.id, { title: 'Opened', content: `<p>${'o'.repeat(200000)}</p>` })
    const { context, page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url)
    const signIn = (account) =>
      page.evaluate(async ({ email, password }) => (await core.settle(core.useAuthStore().login({ email, password }))).ok, account)
    try {
      const quota = await quotaFrom(page)
      assert.equal(await signIn(first), true)
      await page.evaluate((id) => core.useNotesStore().fetchNote(id), note.id)
      const held = bed.service.when({ method: 'PUT', path: `/api/notes/${note.id}`, times: 1 }).hang()
      const since = bed.service.log.length
      await page.evaluate((id) => {
        window.change = core
          .useNotesStore()
          .updateNote(id, { content: '<p>one two</p>' })
          .then(
            () => 'saved',
            (error) => error.message,
          )
      }, note.id)
      await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${note.id}` }, { since })
      await page.evaluate(() => core.useAuthStore().logout())
      assert.equal(await signIn(second), true)
      await page.evaluate(async (id) => {
        await core.useNotesStore().fetchNote(id)
        window.dispatchEvent(new Event('pagehide'))
      }, opened.id)
      assert.ok((await fillStorage(page, { quota })).free < 16)

      held.release({ status: 401, body: { error: 'Unauthorized' } })
      assert.equal(await page.evaluate(() => window.change), 'Not saved: the session ended. It is sent when this account signs in again.')
      const left = {
        opened: (await readStorage(page, cachedNoteKey(opened.id))) !== null,
        setAside: (await readStorageJson(page, StorageKeys.accountStashPrefix + first.user.id))?.queue,
      }
      assert.deepEqual(left, { opened: false, setAside: [{ action: 'update', noteId: note.id }] })

      await page.evaluate(() => {
        for (const key of Object.keys(localStorage)) if (key.startsWith('filler_')) localStorage.removeItem(key)
        return core.useAuthStore().logout()
      })
      const again = bed.service.log.length
      assert.equal(await signIn(first), true)
      await page.evaluate(() => core.useNotesStore().syncOfflineMutations())
      const delivered = bed.service.log.slice(again).filter((r) => r.method === 'PUT' && r.body.includes('one two'))
      assert.equal(delivered.length, 1)
      assert.equal(bed.service.data.notes.get(note.id).content, '<p>one two</p>')
    } finally {
      await context.close()
    }
  })
})

describe('copies of opened notes', () => {
  test('stay within the budget while many notes are opened, the least recently used going first, also after a restart', async () => {
    const account = addAccount(bed.service)
    // 40 notes of 50,000 characters: half again as much as the budget holds.
    const made = Array.from({ length: 40 }, (_, i) =>
      bed.service.data.makeNote(account.user.id, { title: `Note ${i}`, content: `<p>${String(i).padEnd(49993, '.')}</p>` }),
    )
    const ids = made.map((n) => n.id)
    const { context, page } = await harnessPage(bed.browser, bed.harnessUrl, bed.service.url)
    const open = (noteIds) =>
      page.evaluate(async (list) => {
        const notes = core.useNotesStore()
        for (const id of list) await notes.fetchNote(id)
        // What waits for the page to be idle is stored now.
        window.dispatchEvent(new Event('pagehide'))
      }, noteIds)
    const held = () =>
      page.evaluate(
        ({ list, prefix }) => {
          const copies = list.filter(([, key]) => localStorage.getItem(key) !== null).map(([id]) => id)
          const chars = Object.keys(localStorage)
            .filter((key) => key.startsWith(prefix))
            .reduce((sum, key) => sum + key.length + localStorage.getItem(key).length, 0)
          return { copies, chars }
        },
        { list: ids.map((id) => [id, cachedNoteKey(id)]), prefix: StorageKeys.cachedNotePrefix },
      )
    try {
      const signedIn = await page.evaluate(({ email, password }) => core.settle(core.useAuthStore().login({ email, password })), account)
      assert.equal(signedIn.ok, true, signedIn.message)
      await open(ids)
      const first = await held()
      assert.ok(first.chars <= BUDGET, `${first.chars} characters of copies`)
      assert.ok(first.copies.length >= 20, `${first.copies.length} copies kept`)
      // The newest ones, each used once in turn.
      assert.deepEqual(first.copies, ids.slice(ids.length - first.copies.length))

      // After a restart, the oldest copy still held is used again: the next one that opens
      // pushes out the one used least recently before the restart instead.
      await page.reload()
      await page.waitForFunction(() => window.coreReady === true)
      await page.evaluate(() => core.useAuthStore().init())
      const [oldest, second] = first.copies
      await open([oldest, ids[0]])
      const after = await held()
      assert.ok(after.chars <= BUDGET, `${after.chars} characters of copies`)
      assert.ok(after.copies.includes(oldest) && after.copies.includes(ids[0]), after.copies.join(' '))
      assert.ok(!after.copies.includes(second), `${second} was used least recently`)

      // Offline, the notes whose copies are held still open.
      bed.service.setUnreachable(true)
      const shown = await page.evaluate(async (list) => {
        const notes = core.useNotesStore()
        const contents = []
        for (const id of list) {
          await notes.fetchNote(id)
          contents.push(notes.currentNote?.content?.length ?? 0)
        }
        return contents
      }, after.copies)
      assert.deepEqual(shown, after.copies.map(() => 50000))
    } finally {
      bed.service.setUnreachable(false)
      await context.close()
    }
  })
})
