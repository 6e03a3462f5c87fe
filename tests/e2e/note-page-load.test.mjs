// The note page going from note to note: loads that end late, the empty-note cleanup, a newer
// version brought by the sync, a local note getting its service id, and the attachment count.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { goTo, readState, untilState, withStores, writeStorage } from '../support/stores.mjs'
import { startTestBed } from './support/setup.mjs'
import { badge, editor, editorHtml, listedNote, openNotePage, putsTo, savesSettled, shownNote, titleField, typeInBody } from './support/notePageApp.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
afterEach(() => {
  bed.service.setUnreachable(false)
  bed.service.switches.clear()
})

const mark = () => bed.service.log.length
const stored = (id) => bed.service.data.notes.get(id)
const twoNotes = (first = {}) => (data, userId) => ({
  note: data.makeNote(userId, { title: 'A', content: '<p>a</p>', ...first }),
  other: data.makeNote(userId, { title: 'B', content: '<p>b</p>' }),
  third: data.makeNote(userId, { title: 'C', content: '<p>c</p>' }),
})
const deletesOf = (id, since) => bed.service.log.slice(since).filter((r) => r.method === 'DELETE' && r.path === `/api/notes/${id}`)

describe('the empty-note cleanup, going from A to B', () => {
  const queueA = (page, id) => writeStorage(page, { [StorageKeys.offlineMutations]: JSON.stringify([{ action: 'update', noteId: id }]) })
  const cases = [
    { name: 'a blank title and an empty paragraph', fields: { title: '', content: '<p></p>' }, deleted: true },
    { name: '"Untitled" and blank paragraphs', fields: { title: 'Untitled', content: '<p> </p><p></p>' }, deleted: true },
    { name: 'an image only', fields: { title: '', content: '<p><img src="data:image/png;base64,iVBORw0KGgo="></p>' }, deleted: false },
    { name: 'an empty table only', fields: { title: '', content: '<table><tbody><tr><td><p></p></td></tr></tbody></table>' }, deleted: false },
    { name: 'a body with text', fields: { title: '', content: '<p>x</p>' }, deleted: false },
    { name: 'a notebook', fields: { title: '', content: '', type: 'folder' }, deleted: false },
    { name: 'a note queued offline', fields: { title: '', content: '<p></p>' }, deleted: false, before: queueA },
    {
      name: 'a note left while the store is offline',
      fields: { title: '', content: '<p></p>' },
      deleted: false,
      before: (page) => withStores(page, ({ notes }) => (notes.offline = true)),
    },
    {
      name: 'a note given a title within the pause',
      fields: { title: '', content: '<p></p>' },
      deleted: false,
      before: async (page) => {
        await titleField(page).click()
        await page.keyboard.type('Kept')
      },
    },
  ]
  for (const { name, fields, deleted, before: prepare } of cases) {
    test(`${name}: ${deleted ? 'trashed' : 'kept'}`, async () => {
      const { made, context, page } = await openNotePage(bed, twoNotes(fields))
      try {
        // A note the list does not name yet is kept whatever it holds, and the list's answer
        // takes the store back online.
        await listedNote(page, made.note.id)
        await prepare?.(page, made.note.id)
        const since = mark()
        await goTo(page, `/notes/${made.other.id}`)
        await shownNote(page, made.other.id)
        // The cleanup's request goes out as the page leaves A; B may show before it arrives.
        if (deleted) await bed.service.waitForRequest({ method: 'DELETE', path: `/api/notes/${made.note.id}` }, { since })
        assert.equal(deletesOf(made.note.id, since).length, deleted ? 1 : 0)
        assert.equal(Boolean(stored(made.note.id).deleted_at), deleted)
      } finally {
        await context.close()
      }
    })
  }

  test('leaving an empty note for the settings page keeps it', async () => {
    const { made, context, page } = await openNotePage(bed, twoNotes({ title: '', content: '<p></p>' }))
    try {
      await listedNote(page, made.note.id)
      const since = mark()
      await goTo(page, '/settings')
      await page.waitForFunction(() => window.location.pathname === '/settings')
      await goTo(page, `/notes/${made.other.id}`)
      await shownNote(page, made.other.id)
      assert.equal(deletesOf(made.note.id, since).length, 0)
    } finally {
      await context.close()
    }
  })
})

describe('loads', () => {
  test("while B's read is held the spinner shows and nothing of A; no update of B carries A's text", async () => {
    const { made, context, page } = await openNotePage(bed, twoNotes())
    try {
      await typeInBody(page, ' typed in A')
      bed.service.when({ method: 'GET', path: `/api/notes/${made.other.id}`, times: 1 }).delay(2000)
      const since = mark()
      await goTo(page, `/notes/${made.other.id}`)
      await page.locator('.note-loading .p-progressspinner').waitFor()
      assert.equal(await page.locator('.note-shown').isVisible(), false)
      await shownNote(page, made.other.id)
      assert.equal(await editorHtml(page), '<p>b</p>')
      assert.equal(await titleField(page).inputValue(), 'B')
      await page.clock.runFor(3000)
      assert.equal(putsTo(bed.service, made.other.id, since).length, 0)
      assert.equal(stored(made.note.id).content, '<p>a typed in A</p>')
    } finally {
      await context.close()
    }
  })

  test('B then C quickly, with B answered last: C is shown and stays the open note', async () => {
    const { made, context, page } = await openNotePage(bed, twoNotes())
    try {
      bed.service.when({ method: 'GET', path: `/api/notes/${made.other.id}`, times: 1 }).delay(1500)
      const since = mark()
      await goTo(page, `/notes/${made.other.id}`)
      await goTo(page, `/notes/${made.third.id}`)
      await shownNote(page, made.third.id)
      // B's late answer arrives.
      await bed.service.waitForRequest({ method: 'GET', path: `/api/notes/${made.other.id}` }, { since })
      await new Promise((resolve) => setTimeout(resolve, 1700))
      assert.equal(await readState(page, ({ notes }) => notes.currentNote.id), made.third.id)
      assert.equal(await titleField(page).inputValue(), 'C')
      assert.equal(await editorHtml(page), '<p>c</p>')
    } finally {
      await context.close()
    }
  })

  test('a note the service does not know and nothing caches: an empty page without a message', async () => {
    const since = mark()
    const { context, page } = await openNotePage(bed, () => ({ note: { id: 'no-such-note' } }), { wait: false })
    try {
      await bed.service.waitForRequest({ method: 'GET', path: '/api/notes/no-such-note' }, { since })
      await untilState(page, ({ notes }) => !notes.loading)
      assert.equal(await page.locator('.note-shown').isVisible(), false)
      assert.equal(await page.locator('.note-loading').count(), 0)
      assert.equal((await page.locator('.note-page').innerText()).trim(), '')
    } finally {
      await context.close()
    }
  })
})

describe('a newer version from the sync', () => {
  const syncs = [
    { name: 'with nothing typed: taken over', typed: null, shown: '<p>theirs</p>' },
    { name: 'within the pause: the typed text stays and wins', typed: 'pause', shown: '<p>a mine</p>' },
    { name: 'with a save on its way: the typed text stays and wins', typed: 'inFlight', shown: '<p>a mine</p>' },
  ]
  for (const { name, typed, shown } of syncs) {
    test(`"tray-sync" ${name}`, async () => {
      const { made, context, page } = await openNotePage(bed, twoNotes())
      try {
        let held = null
        if (typed) await typeInBody(page, ' mine')
        if (typed === 'inFlight') {
          held = bed.service.when({ method: 'PUT', path: `/api/notes/${made.note.id}`, times: 1 }).hang()
          const since = mark()
          await page.clock.runFor(1000)
          await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
        }
        // Another device saved meanwhile.
        Object.assign(stored(made.note.id), { title: 'A theirs', content: '<p>theirs</p>', version: stored(made.note.id).version + 1 })
        const since = mark()
        await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
        await bed.service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since })
        await untilState(page, ({ notes }) => !notes.listLoading && !notes.loading)
        await page.clock.runFor(10)
        if (!typed) await page.waitForFunction(() => document.querySelector('.note-editor .ProseMirror').innerHTML.includes('theirs'))
        assert.equal(await editorHtml(page), shown)
        held?.release()
        await page.clock.runFor(1000)
        if (typed) {
          await untilState(page, ({ notes }, id) => !notes.saving && notes.currentNote?.id === id && notes.currentNote.content === '<p>a mine</p>', made.note.id)
          await page.clock.runFor(1000)
          await savesSettled(page)
          assert.equal(stored(made.note.id).content, '<p>a mine</p>')
        } else {
          assert.equal(await titleField(page).inputValue(), 'A theirs')
        }
        assert.equal(await editorHtml(page), shown)
      } finally {
        await context.close()
      }
    })
  }

  test('a notebook renamed elsewhere in the layout shows "Saving", then "Saved"', async () => {
    const { made, context, page } = await openNotePage(bed, (data, userId) => ({
      note: data.makeNote(userId, { title: 'A', content: '<p>a</p>' }),
      folder: data.makeNote(userId, { title: 'Books', type: 'folder' }),
    }))
    try {
      const held = bed.service.when({ method: 'PUT', path: `/api/notes/${made.folder.id}`, times: 1 }).hang()
      await withStores(page, ({ notes }, id) => {
        void notes.updateNote(id, { title: 'Novels' })
      }, made.folder.id)
      await badge(page).getByText('Saving').waitFor()
      held.release()
      await badge(page).getByText('Saved').waitFor()
    } finally {
      await context.close()
    }
  })
})

describe('a note made offline', () => {
  test('its replay moves the route; the same editor stays, and the next typing updates the new id', async () => {
    const { context, page } = await openNotePage(bed, twoNotes(), { wait: false })
    try {
      await page.locator('.note-editor .ProseMirror').waitFor()
      bed.service.setUnreachable(true)
      const { id: temp } = await withStores(page, ({ notes }) => notes.createNote({ title: 'Offline', type: 'note' }))
      await goTo(page, `/notes/${temp}`)
      assert.match(temp, /^temp_/)
      await shownNote(page, temp)
      await page.evaluate(() => {
        window.__editorElement = document.querySelector('.note-editor .ProseMirror')
      })
      await typeInBody(page, 'written offline')
      bed.service.setUnreachable(false)
      const since = mark()
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      await page.waitForFunction((id) => !window.location.pathname.endsWith(id) && !window.location.pathname.includes('temp_'), temp)
      const serviceId = (await page.evaluate(() => window.location.pathname)).split('/').at(-1)
      assert.equal(await page.evaluate(() => window.__editorElement === document.querySelector('.note-editor .ProseMirror')), true)
      assert.equal(await page.evaluate(() => window.__editorElement.isConnected), true)
      await page.keyboard.type(' and online')
      await page.clock.runFor(1000)
      await untilState(page, ({ notes }, id) => !notes.saving && notes.currentNote?.id === id, serviceId)
      await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${serviceId}` }, { since })
      await savesSettled(page)
      assert.equal(stored(serviceId).content, '<p>written offline and online</p>')
      assert.equal(bed.service.log.filter((r) => r.path.includes('temp_')).length, 0)
    } finally {
      await context.close()
    }
  })
})

describe('the attachment count', () => {
  const attach = (data, noteId, count) => {
    for (let i = 0; i < count; i += 1) {
      const id = `${noteId}-file-${i}`
      data.attachments.set(id, { id, noteId, filename: `f${i}.txt`, mime_type: 'text/plain', size: 1 })
    }
  }
  const cases = [
    { name: 'no attachments: no badge', count: 0, badge: null },
    { name: 'two attachments: "2"', count: 2, badge: '2' },
    { name: 'a failing list: no badge', count: 3, fail: true, badge: null },
  ]
  for (const { name, count, fail, badge: shown } of cases) {
    test(name, async () => {
      const { made, context, page } = await openNotePage(
        bed,
        (data, userId) => {
          const built = twoNotes()(data, userId)
          attach(data, built.other.id, count)
          return built
        },
      )
      try {
        if (fail) bed.service.when({ method: 'GET', path: `/api/notes/${made.other.id}/attachments` }).fail(500, { error: 'down' })
        const since = mark()
        await goTo(page, `/notes/${made.other.id}`)
        await shownNote(page, made.other.id)
        await bed.service.waitForRequest({ method: 'GET', path: `/api/notes/${made.other.id}/attachments` }, { since })
        await page.clock.runFor(10)
        const button = page.getByTitle('Toggle attachments panel')
        if (shown) await button.locator('.attachment-badge', { hasText: shown }).waitFor()
        else assert.equal(await button.locator('.attachment-badge').count(), 0)
      } finally {
        await context.close()
      }
    })
  }

  test("a late count for the note left is dropped", async () => {
    const { made, context, page } = await openNotePage(bed, (data, userId) => {
      const built = twoNotes()(data, userId)
      attach(data, built.note.id, 4)
      attach(data, built.other.id, 1)
      return built
    }, { wait: false, path: '/' })
    try {
      const held = bed.service.when({ method: 'GET', path: `/api/notes/${made.note.id}/attachments`, times: 1 }).hang()
      await goTo(page, `/notes/${made.note.id}`)
      await shownNote(page, made.note.id)
      await goTo(page, `/notes/${made.other.id}`)
      await shownNote(page, made.other.id)
      const button = page.getByTitle('Toggle attachments panel')
      await button.locator('.attachment-badge', { hasText: '1' }).waitFor()
      const since = mark()
      held.release()
      await bed.service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since, timeoutMs: 500 }).catch(() => {})
      await page.clock.runFor(10)
      assert.equal(await button.locator('.attachment-badge').textContent(), '1')
    } finally {
      await context.close()
    }
  })

  test('a note that exists only here asks for no attachments', async () => {
    const { context, page } = await openNotePage(bed, twoNotes())
    try {
      bed.service.setUnreachable(true)
      const { id: temp } = await withStores(page, ({ notes }) => notes.createNote({ title: 'Local', type: 'note' }))
      await goTo(page, `/notes/${temp}`)
      await shownNote(page, temp)
      bed.service.setUnreachable(false)
      await editor(page).waitFor()
      assert.equal(bed.service.log.filter((r) => r.path.includes('temp_')).length, 0)
      assert.equal(await page.getByTitle('Toggle attachments panel').locator('.attachment-badge').count(), 0)
    } finally {
      await context.close()
    }
  })
})
