// One note changed on two devices: a conflict keeps both versions, on the open note's save and
// in the offline replay, and says so once. The other device is a second session of the same
// account that changes the note through the fake service's API, with the version it holds.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { formatDateTime } from '../../frontend/core/dateFormat.js'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { addAccount } from '../support/accounts.mjs'
import { changeOnOtherDevice, isFromOtherDevice } from '../support/otherDevice.mjs'
import { readState, readStorageJson, untilState, untilStored, withStores, writeStorage } from '../support/stores.mjs'
import { editorHtml, openNotePage, savesSettled, typeInBody } from './support/notePageApp.mjs'
import { sharedTestBed } from './support/setup.mjs'
import { sentSince, stoppedClockApp } from './support/syncApp.mjs'

const bed = sharedTestBed()

const mark = () => bed.service.log.length
const stored = (id) => bed.service.data.notes.get(id)
const banner = (page) => page.locator('.conflict-banner')
const queueOf = (page) => readStorageJson(page, StorageKeys.offlineMutations)
/** What the page sent since log position `since`: the phone's requests left out. */
const pageSent = (since) => sentSince(bed.service, since).filter((r) => !isFromOtherDevice(r))

/** A note in a notebook of the account, both on the service. */
function noteInNotebook(data, userId, fields = {}) {
  const notebook = data.makeNote(userId, { title: 'Work', type: 'folder' })
  return { notebook, note: data.makeNote(userId, { title: 'Plan', content: '<p>start</p>', parent_id: notebook.id, ...fields }) }
}

const changeOnPhone = (account, id, fields) => changeOnOtherDevice(bed.service, account, id, fields)

/** The notes of the account whose title names them a conflict copy of `title`. */
const copiesOf = (account, title) =>
  bed.service.data.notesOf(account.user.id).filter((note) => note.title.startsWith(`${title} (conflict, `))

const copyTitle = (title, record) => `${title} (conflict, ${formatDateTime(record.updated_at)})`

const oneCopyMessage = (title) => `This note was also changed elsewhere. The other version is kept as "${title}".`

describe('the open note', () => {
  test('saved after the phone changed it: the phone\'s text becomes a copy in the notebook, the page\'s stays in the note, and the message opens the copy', async () => {
    const { account, made, context, page } = await openNotePage(bed, noteInNotebook)
    try {
      const phone = await changeOnPhone(account, made.note.id, { content: '<p>from the phone</p>' })
      const since = mark()
      await typeInBody(page, ' mine')
      await page.clock.runFor(1000)
      await banner(page).waitFor()
      await savesSettled(page)

      const [copy] = copiesOf(account, 'Plan')
      assert.equal(copy.title, copyTitle('Plan', phone))
      assert.deepEqual([copy.content, copy.parent_id], ['<p>from the phone</p>', made.notebook.id])
      assert.equal(stored(made.note.id).content, '<p>start mine</p>')
      assert.equal(await editorHtml(page), '<p>start mine</p>')
      const requests = pageSent(since).map((r) => `${r.method} ${r.path} ${r.status}`)
      assert.deepEqual(requests, [
        `PUT /api/notes/${made.note.id} 409`,
        `GET /api/notes/${made.note.id} 200`,
        'POST /api/notes 201',
        `PUT /api/notes/${made.note.id} 200`,
      ])
      assert.equal((await banner(page).innerText()).trim(), oneCopyMessage(copy.title))

      await banner(page).getByRole('link', { name: copy.title }).click()
      await page.waitForURL(`**/notes/${copy.id}`)
      await page.waitForFunction(() => document.querySelector('.note-editor .ProseMirror')?.innerHTML === '<p>from the phone</p>')
      // The copy sits beside the note, in its notebook.
      assert.equal(await readState(page, ({ notes }, id) => notes.notes.find((note) => note.id === id)?.parent_id, copy.id), made.notebook.id)
    } finally {
      await context.close()
    }
  })

  test('the copy cannot be made at once: it is kept and queued, the page\'s text is saved, and the copy reaches the service after the next probe', async () => {
    const { account, made, context, page } = await openNotePage(bed, noteInNotebook)
    try {
      await changeOnPhone(account, made.note.id, { content: '<p>from the phone</p>' })
      bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).fail(503)
      await typeInBody(page, ' mine')
      await page.clock.runFor(1000)
      await banner(page).waitFor()
      await savesSettled(page)
      assert.equal(stored(made.note.id).content, '<p>start mine</p>')
      assert.deepEqual(copiesOf(account, 'Plan'), [])
      const queued = await queueOf(page)
      assert.equal(queued.length, 1)
      assert.equal(queued[0].action, 'create')
      assert.equal((await readStorageJson(page, cachedNoteKey(queued[0].noteId))).content, '<p>from the phone</p>')

      await page.clock.runFor(10000)
      await untilStored(page, StorageKeys.offlineMutations, '[]')
      const [copy] = copiesOf(account, 'Plan')
      assert.deepEqual([copy.content, copy.parent_id], ['<p>from the phone</p>', made.notebook.id])
      assert.equal(stored(made.note.id).content, '<p>start mine</p>')
      // The message's link follows the copy to its service id.
      await banner(page).getByRole('link', { name: copy.title }).click()
      await page.waitForURL(`**/notes/${copy.id}`)
    } finally {
      await context.close()
    }
  })

  test('the phone changes it again while the first copy is being made: two copies, the page\'s text in the note, both named', async () => {
    const { account, made, context, page } = await openNotePage(bed, noteInNotebook)
    try {
      const first = await changeOnPhone(account, made.note.id, { content: '<p>phone, first</p>' })
      const held = bed.service.when({ method: 'POST', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await typeInBody(page, ' mine')
      await page.clock.runFor(1000)
      await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
      const second = await changeOnPhone(account, made.note.id, { title: 'Plan B', content: '<p>phone, second</p>' })
      held.release()
      await untilState(page, ({ notes }) => notes.conflictCopies.length === 2)
      await savesSettled(page)

      const copies = bed.service.data.notesOf(account.user.id).filter((note) => note.title.includes('(conflict, '))
      assert.deepEqual(
        copies.map((copy) => [copy.title, copy.content]),
        [
          [copyTitle('Plan', first), '<p>phone, first</p>'],
          [copyTitle('Plan B', second), '<p>phone, second</p>'],
        ],
      )
      // The page's body stays; the phone's new title, which the page did not change, comes in.
      assert.deepEqual([stored(made.note.id).title, stored(made.note.id).content], ['Plan B', '<p>start mine</p>'])
      const puts = pageSent(since).filter((r) => r.method === 'PUT' && r.path === `/api/notes/${made.note.id}`)
      assert.deepEqual(puts.map((r) => r.status), [409, 409, 200])
      assert.equal(
        (await banner(page).innerText()).trim(),
        `This note was also changed elsewhere. The other versions are kept as "${copies[0].title}" and "${copies[1].title}".`,
      )
    } finally {
      await context.close()
    }
  })
})

describe('the offline replay', () => {
  test('edits made offline while the phone changed both notes: each note keeps the offline text, each phone text is a copy, one message names both', async () => {
    const account = addAccount(bed.service)
    const { notebook, note: plan } = noteInNotebook(bed.service.data, account.user.id)
    const list = bed.service.data.makeNote(account.user.id, { title: 'List', content: '<p>eggs</p>' })
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      bed.service.setUnreachable(true)
      await withStores(
        page,
        async ({ notes }, ids) => {
          await notes.updateNote(ids[0], { content: '<p>offline plan</p>' })
          await notes.updateNote(ids[1], { content: '<p>offline list</p>' })
        },
        [plan.id, list.id],
      )
      // Each queued update carries the version its edit started from.
      assert.deepEqual(await queueOf(page), [
        { action: 'update', noteId: plan.id, version: 1 },
        { action: 'update', noteId: list.id, version: 1 },
      ])
      bed.service.setUnreachable(false)
      const phonePlan = await changeOnPhone(account, plan.id, { content: '<p>phone plan</p>' })
      const phoneList = await changeOnPhone(account, list.id, { content: '<p>phone list</p>' })

      await page.clock.runFor(10000)
      await untilStored(page, StorageKeys.offlineMutations, '[]')
      await banner(page).waitFor()

      assert.deepEqual([stored(plan.id).content, stored(list.id).content], ['<p>offline plan</p>', '<p>offline list</p>'])
      const [planCopy] = copiesOf(account, 'Plan')
      const [listCopy] = copiesOf(account, 'List')
      assert.deepEqual([planCopy.title, planCopy.content, planCopy.parent_id], [copyTitle('Plan', phonePlan), '<p>phone plan</p>', notebook.id])
      assert.deepEqual([listCopy.title, listCopy.content, listCopy.parent_id], [copyTitle('List', phoneList), '<p>phone list</p>', null])
      assert.equal(
        (await banner(page).innerText()).trim(),
        `Some notes were also changed elsewhere. The other versions are kept as "${planCopy.title}" and "${listCopy.title}".`,
      )
      await banner(page).getByRole('link', { name: listCopy.title }).click()
      await page.waitForURL(`**/notes/${listCopy.id}`)
    } finally {
      await context.close()
    }
  })

  test('an update queued before versions were kept is sent without one, as before: the queued state wins and no copy is made', async () => {
    const account = addAccount(bed.service)
    const note = bed.service.data.makeNote(account.user.id, { title: 'Old', content: '<p>start</p>' })
    const { context, page } = await stoppedClockApp(bed, account)
    try {
      await changeOnPhone(account, note.id, { content: '<p>phone</p>' })
      await writeStorage(page, {
        [cachedNoteKey(note.id)]: JSON.stringify({ ...note, content: '<p>queued long ago</p>', updated_at: new Date(Date.now() + 5000).toISOString() }),
        [StorageKeys.offlineMutations]: JSON.stringify([{ action: 'update', noteId: note.id }]),
      })
      const since = mark()
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      const [put] = pageSent(since).filter((r) => r.method === 'PUT')
      assert.equal(put.status, 200)
      assert.equal('version' in put.json, false)
      assert.equal(stored(note.id).content, '<p>queued long ago</p>')
      assert.deepEqual(copiesOf(account, 'Old'), [])
      assert.deepEqual(await queueOf(page), [])
      assert.equal(await readState(page, ({ notes }) => notes.conflictCopies.length), 0)
    } finally {
      await context.close()
    }
  })
})
