// Answers that are no list or not the note asked for, from the fake service on demand, in the
// built app: the list, the tags, the trash and the note itself fail their read, and nothing the
// page, its sidebar or its caches hold is replaced.
import assert from 'node:assert/strict'
import { randomUUID } from 'node:crypto'
import { describe, test } from 'node:test'
import { StorageKeys, cachedNoteKey } from '../../frontend/core/storage.js'
import { signedInApp } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { goTo, readState, readStorageJson, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const UNEXPECTED = 'Unexpected answer from the server'

const REPLIES = [
  { name: 'a 200 with an empty body', reply: { body: '' }, shown: UNEXPECTED },
  { name: 'an object', reply: { body: '{"notes":[]}' }, shown: UNEXPECTED },
  { name: 'truncated JSON', reply: { body: '[{"id":"x","title":"Cut' } },
  {
    name: 'an HTML page',
    reply: { body: '<!DOCTYPE html><html><body><form>Sign in to the hotel network</form></body></html>', contentType: 'text/html' },
  },
]

/** A signed-in account with two notes and a tag, showing note A with every copy stored. */
async function openAccount() {
  const account = addAccount(bed.service)
  const a = bed.service.data.makeNote(account.user.id, { title: 'Alpha', content: '<p>alpha body</p>' })
  const b = bed.service.data.makeNote(account.user.id, { title: 'Beta', content: '<p>beta body</p>' })
  const { context, page } = await signedInApp(bed, account, `/notes/${a.id}`)
  await page.locator('.velnor-editor', { hasText: 'alpha body' }).waitFor()
  await withStores(page, ({ tags }) => tags.createTag('Work', '#336699'))
  await page.locator('.tag-section-toggle').click()
  await page.locator('.tag-row', { hasText: 'Work' }).waitFor()
  // The list and the open note are written shortly after they arrive.
  await page.waitForFunction(
    ({ ids, listKey, copyKey }) => ids.every((id) => localStorage.getItem(listKey)?.includes(id)) && localStorage.getItem(copyKey),
    { ids: [a.id, b.id], listKey: StorageKeys.cachedNotes, copyKey: cachedNoteKey(a.id) },
  )
  return { context, page, a, b, account }
}

/** What the page holds: its stores, its caches and what its sidebar shows. */
function holdings(page) {
  return readState(
    page,
    ({ notes, tags }, { lists, copyPrefix }) => {
      const cached = Object.keys(localStorage)
        .filter((key) => lists.includes(key) || key.startsWith(copyPrefix))
        .sort()
      return {
        list: notes.notes.map((note) => [note.id, note.title]),
        tags: tags.tags.map((tag) => [tag.id, tag.name]),
        open: notes.currentNote && [notes.currentNote.id, notes.currentNote.title, notes.currentNote.content],
        storage: Object.fromEntries(cached.map((key) => [key, localStorage.getItem(key)])),
        sidebar: document.querySelector('.sidebar').innerText,
      }
    },
    { lists: [StorageKeys.cachedNotes, StorageKeys.cachedTags], copyPrefix: StorageKeys.cachedNotePrefix },
  )
}

const openNote = (page) => page.evaluate(() => [document.querySelector('.note-title')?.value, document.querySelector('.velnor-editor')?.innerText.trim()])

describe('a list answer that is not a list fails its read', () => {
  const reads = [
    {
      read: 'the note list',
      path: '/api/notes',
      ask: (page) => withStores(page, ({ notes }) => notes.fetchNotes()),
      // As with an unreachable service: the page says it is offline and shows what it holds.
      after: (page) => page.getByText('You are offline — viewing cached data').waitFor(),
      addLater: (account) => bed.service.data.makeNote(account.user.id, { title: 'Listed later' }).title,
      shownLater: (page, title) => page.locator('.sidebar .row-label', { hasText: title }).first().waitFor(),
    },
    {
      read: 'the tags',
      path: '/api/tags',
      ask: (page) => withStores(page, ({ tags }) => tags.fetchTags()),
      addLater: (account) => {
        const tag = { id: randomUUID(), user_id: account.user.id, name: 'Listed later', color: null }
        bed.service.data.tags.set(tag.id, tag)
        return tag.name
      },
      shownLater: (page, name) => page.locator('.tag-row', { hasText: name }).waitFor(),
    },
    {
      read: 'the trash',
      path: '/api/notes/trash',
      ask: (page) => goTo(page, '/trash'),
      after: async (page, shown) => {
        const line = page.locator('.trash-error')
        await line.waitFor()
        const text = (await line.textContent()).trim()
        if (shown) assert.equal(text, shown)
        else assert.notEqual(text, '')
        assert.equal(await page.getByText('Trash is empty').count(), 0)
      },
      addLater: (account) => bed.service.data.addTrashed(account.user.id, { title: 'Listed later' }).title,
      askAgain: async (page) => {
        await goTo(page, '/')
        await goTo(page, '/trash')
      },
      shownLater: (page, title) => page.locator('.trash-title', { hasText: title }).waitFor(),
    },
  ]

  for (const { read, path, ask, after, addLater, askAgain = ask, shownLater } of reads) {
    for (const { name, reply, shown } of REPLIES) {
      test(`${read} answered with ${name}, and the next answer that is a list taken as before`, async () => {
        const { context, page, account } = await openAccount()
        try {
          const before = await holdings(page)
          const shownBefore = await openNote(page)
          const rule = bed.service.when({ method: 'GET', path, times: 1 }).respond(reply)
          try {
            await ask(page)
            await after?.(page, shown)
          } finally {
            rule.remove()
          }
          assert.deepEqual(await holdings(page), before)
          if (read !== 'the trash') assert.deepEqual(await openNote(page), shownBefore)

          const later = addLater(account)
          await askAgain(page)
          await shownLater(page, later)
        } finally {
          await context.close()
        }
      })
    }
  }
})

describe("the replay's look-up of created notes", () => {
  for (const { name, reply } of REPLIES) {
    test(`answered with ${name}, sends no creation, and the next replay sends it once`, async () => {
      const { context, page } = await openAccount()
      try {
        bed.service.setUnreachable(true)
        const made = await withStores(page, ({ notes }) => notes.createNote({ title: 'Made offline', type: 'note', content: '<p>offline</p>' }))
        bed.service.setUnreachable(false)
        await page.locator('.sidebar .row-label', { hasText: 'Made offline' }).first().waitFor()
        await page.waitForFunction(([key, id]) => localStorage.getItem(key).includes(id), [StorageKeys.cachedNotes, made.id])
        const queued = [{ action: 'create', noteId: made.id }]
        const before = await holdings(page)
        const since = bed.service.log.length
        const rule = bed.service.when({ method: 'GET', path: '/api/notes', times: 1 }).respond(reply)
        await withStores(page, ({ notes }) => notes.syncOfflineMutations())
        rule.remove()
        const posts = () => bed.service.log.slice(since).filter((entry) => entry.method === 'POST' && entry.path === '/api/notes')
        assert.equal(posts().length, 0)
        assert.deepEqual(await readStorageJson(page, StorageKeys.offlineMutations), queued)
        assert.deepEqual(await holdings(page), before)

        await withStores(page, ({ notes }) => notes.syncOfflineMutations())
        assert.equal(posts().length, 1)
        assert.deepEqual(await readStorageJson(page, StorageKeys.offlineMutations), [])
      } finally {
        await context.close()
      }
    })
  }
})

describe('a note answered with another note fails its read', () => {
  test('opening note A answered with B shows A as held here and stores nothing under A', async () => {
    const { context, page, a, b } = await openAccount()
    try {
      await goTo(page, '/')
      const cachedA = await readStorageJson(page, cachedNoteKey(a.id))
      const rule = bed.service.when({ method: 'GET', path: `/api/notes/${a.id}`, times: 1 }).respond({ body: JSON.stringify(b) })
      try {
        await goTo(page, `/notes/${a.id}`)
        await bed.service.waitForRequest({ method: 'GET', path: `/api/notes/${a.id}` }, { since: 0 })
        await page.locator('.velnor-editor', { hasText: 'alpha body' }).waitFor()
      } finally {
        rule.remove()
      }
      assert.deepEqual(await openNote(page), ['Alpha', 'alpha body'])
      assert.deepEqual(await readStorageJson(page, cachedNoteKey(a.id)), cachedA)
      const held = await readState(page, ({ notes }, ids) => ids.map((id) => notes.notes.find((note) => note.id === id)?.title), [a.id, b.id])
      assert.deepEqual(held, ['Alpha', 'Beta'])
    } finally {
      await context.close()
    }
  })

  test('a save of A answered with B keeps the change queued under A, and it is delivered once', async () => {
    const { context, page, a, b } = await openAccount()
    try {
      const rule = bed.service.when({ method: 'PUT', path: `/api/notes/${a.id}`, times: 1 }).respond({ body: JSON.stringify(b) })
      const saved = await withStores(page, ({ notes }, id) => notes.updateNote(id, { content: '<p>alpha, edited</p>' }), a.id)
      rule.remove()
      assert.deepEqual([saved.id, saved.content], [a.id, '<p>alpha, edited</p>'])
      assert.deepEqual(await readStorageJson(page, StorageKeys.offlineMutations), [{ action: 'update', noteId: a.id, version: a.version }])
      const copy = await readStorageJson(page, cachedNoteKey(a.id))
      assert.deepEqual([copy.id, copy.title, copy.content], [a.id, 'Alpha', '<p>alpha, edited</p>'])

      const since = bed.service.log.length
      await withStores(page, ({ notes }) => notes.syncOfflineMutations())
      const puts = bed.service.log.slice(since).filter((entry) => entry.method === 'PUT')
      assert.deepEqual(puts.map((entry) => entry.path), [`/api/notes/${a.id}`])
      assert.equal(bed.service.data.notes.get(a.id).content, '<p>alpha, edited</p>')
      assert.equal(bed.service.data.notes.get(b.id).content, '<p>beta body</p>')
      assert.deepEqual(await readStorageJson(page, StorageKeys.offlineMutations), [])
    } finally {
      await context.close()
    }
  })
})
