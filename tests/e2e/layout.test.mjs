// The main layout in the built app against the fake service: the sidebar's lists and actions,
// the banners, the shortcuts, the slots of the search dialog and the assistant, and the wiring
// that must not outlive a sign-out.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { signInThroughStore, waitForPath } from './support/app.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { goTo, readState, readStorage, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const mark = () => bed.service.log.length
const sent = (since) => bed.service.log.slice(since).filter((entry) => entry.method !== 'OPTIONS')
const writes = (since) => sent(since).filter((entry) => entry.method !== 'GET')

/**
 * An account holding `build(data, userId)`'s notes, signed in on a page showing `path`; `init`
 * runs in the page before its scripts (after the bridge stub), `clock` stops the page's clock.
 */
async function layoutWith(build = () => ({}), { path = '/', clock = false, init = null, account: overrides } = {}) {
  const account = addAccount(bed.service, overrides)
  const made = build(bed.service.data, account.user.id) ?? {}
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  if (init) await context.addInitScript(init)
  if (clock) {
    await page.clock.install()
    await page.clock.pauseAt(new Date(Date.now() + 1000))
  }
  await page.goto(bed.appUrl + path)
  await page.locator('.velnor-layout .notes-area').waitFor()
  await page.waitForFunction(() => window.__bridge.listeners.some((listener) => listener.event === 'tray-sync'))
  await page.waitForFunction(() => !document.querySelector('.notes-area .tree-loading'))
  return { account, made, context, page }
}

const labels = (page) => page.locator('.notes-area .section-label').allTextContents()
const rowLabels = (locator) => locator.locator('.row-label').allTextContents()
const notebookRow = (page, title) => page.locator('.notebook-row', { has: page.locator('.row-label', { hasText: title }) })
const rootRow = (page, id) => page.locator(`.pages-group > .note-row[draggable="true"][data-note-id="${id}"]`)
const action = (page, label) => page.locator('.actions .action').filter({ has: page.getByText(label, { exact: true }) })
const currentPath = (page) => page.evaluate(() => window.location.pathname)

/** The `open` prop of the first component named `name` in the app's tree, or null without one. */
function slotOpen(page, name) {
  return page.evaluate((wanted) => {
    const visit = (vnode) => {
      if (!vnode) return null
      const instance = vnode.component
      if (instance) {
        if (instance.type.__name === wanted || instance.type.name === wanted) return instance.props.open
        return visit(instance.subTree)
      }
      if (!Array.isArray(vnode.children)) return null
      for (const child of vnode.children) {
        const found = visit(child)
        if (found !== null) return found
      }
      return null
    }
    return visit(document.getElementById('app')._vnode)
  }, name)
}

/** Waits until the slot `name` has `open` equal to `expected` (the slots show nothing to look at). */
async function waitForSlot(page, name, expected) {
  for (let tries = 0; tries < 100; tries += 1) {
    if ((await slotOpen(page, name)) === expected) return
    await page.waitForTimeout(20)
  }
  assert.equal(await slotOpen(page, name), expected, `${name} open`)
}

describe('sidebar lists', () => {
  test('an empty account shows "Pages" and "No pages yet", and no Pinned or Recent', async () => {
    const { context, page, account } = await layoutWith()
    try {
      assert.deepEqual(await labels(page), ['Pages', 'System'])
      await page.getByText('No pages yet').waitFor()
      assert.equal(await page.locator('.user-corner .avatar').textContent(), 'U')
      assert.match(await page.locator('.user-corner .user-name').textContent(), /^User \d+$/)

      // Notebooks without notes: listed, and no empty text.
      bed.service.data.makeNote(account.user.id, { title: 'Only a notebook', type: 'folder' })
      await withStores(page, ({ notes }) => notes.fetchNotes())
      await notebookRow(page, 'Only a notebook').waitFor()
      assert.equal(await page.getByText('No pages yet').count(), 0)
      assert.deepEqual(await labels(page), ['Pages', 'System'])
    } finally {
      await context.close()
    }
  })

  test('notebooks first by default then title, pinned and recent notes, root notes; markup shows as text', async () => {
    const { context, page, made } = await layoutWith((data, userId) => {
      const work = data.makeNote(userId, { title: 'Work', type: 'folder' })
      const inbox = data.makeNote(userId, { title: 'Zz Inbox', type: 'folder', is_default: true })
      data.makeNote(userId, { title: 'archive', type: 'folder' })
      const pinnedRoot = data.makeNote(userId, { title: 'Pinned root' })
      pinnedRoot.is_pinned = true
      const pinnedInWork = data.makeNote(userId, { title: 'Pinned in work', parent_id: work.id })
      pinnedInWork.is_pinned = true
      const markup = data.makeNote(userId, { title: '<b>bold</b> & <img src=x onerror=alert(1)>' })
      return { work, inbox, pinnedRoot, markup }
    })
    try {
      assert.deepEqual(await labels(page), ['Pinned', 'Recent', 'Pages', 'System'])
      assert.deepEqual(await rowLabels(page.locator('.notebook-row')), ['Zz Inbox', 'archive', 'Work'])
      assert.equal(await notebookRow(page, 'Zz Inbox').locator('.pi-inbox').count(), 1)
      assert.equal(await notebookRow(page, 'Zz Inbox').getByTitle('Delete notebook').count(), 0)
      await notebookRow(page, 'Zz Inbox').locator('.row-label').dblclick()
      assert.equal(await page.locator('.name-field').count(), 0, 'the default notebook keeps its name')
      assert.deepEqual(await rowLabels(page.locator('.note-row:has(.pinned-icon)')), ['Pinned root', 'Pinned in work'])
      assert.equal(await page.locator('.note-row:has(.recent-icon)').count(), 3)
      // Root notes: the pinned one is not among them.
      const rootRows = page.locator('.pages-group > .note-row[draggable="true"]')
      assert.deepEqual(await rowLabels(rootRows), [made.markup.title])
      // The tooltip shows a long title in full; the item's name is said once, from its label.
      assert.equal(await rootRows.locator('.row-face').getAttribute('title'), made.markup.title)
      assert.equal(await rootRows.getAttribute('aria-label'), made.markup.title)
      assert.equal(await page.locator('.notes-area b, .notes-area img').count(), 0)

      // A notebook row toggles and never navigates; its pinned note is listed inside too.
      await notebookRow(page, 'Work').click()
      assert.equal(await currentPath(page), '/')
      assert.deepEqual(await rowLabels(page.locator('.notebook-notes')), ['Pinned in work'])
      await notebookRow(page, 'archive').click()
      await page.getByText('Empty notebook').waitFor()
      await notebookRow(page, 'archive').click()
      assert.equal(await page.getByText('Empty notebook').count(), 0)

      // A note row always navigates and shows as active, wherever it is listed.
      await page.locator('.note-row:has(.pinned-icon)', { hasText: 'Pinned root' }).click()
      await waitForPath(page, `/notes/${made.pinnedRoot.id}`)
      assert.equal(await page.locator('.note-row.active').count(), 2)
      await page.locator('.tree-row', { hasText: 'Trash' }).click()
      await waitForPath(page, '/trash')
      assert.equal(await page.locator('.tree-row.active').textContent(), 'Trash')
    } finally {
      await context.close()
    }
  })

  test('a long tree shows the rows a window can hold at once and every row soon after', async () => {
    // The tree's rows at its first render, before any later step could add to them.
    const firstRows = () => {
      new MutationObserver((_, observer) => {
        const rows = document.querySelectorAll('.pages-group > .notebook-item, .pages-group > .note-row[draggable="true"]').length
        if (rows === 0) return
        window.__firstTreeRows = rows
        observer.disconnect()
      }).observe(document, { childList: true, subtree: true })
    }
    const { context, page } = await layoutWith(
      (data, userId) => {
        for (let i = 0; i < 20; i += 1) data.makeNote(userId, { title: `Notebook ${String(i).padStart(2, '0')}`, type: 'folder' })
        for (let i = 0; i < 230; i += 1) data.makeNote(userId, { title: `Root ${i}` })
      },
      { init: firstRows },
    )
    try {
      // Rows are at least 30 px high.
      assert.equal(await page.evaluate(() => window.__firstTreeRows), Math.ceil(page.viewportSize().height / 30))
      await page.waitForFunction(() => document.querySelectorAll('.pages-group > .note-row[draggable="true"]').length === 230)
      assert.equal(await page.locator('.notebook-row').count(), 20)
      assert.equal(await page.locator('.pages-group > .note-row[draggable="true"] .row-label').last().textContent(), 'Root 229')
    } finally {
      await context.close()
    }
  })

  test('a note the service refused for good shows its mark with the error beside its own title', async () => {
    const { context, page, made } = await layoutWith((data, userId) => ({ note: data.makeNote(userId, { title: 'Refused one' }) }))
    try {
      await withStores(
        page,
        ({ notes }, id) => {
          const index = notes.notes.findIndex((note) => note.id === id)
          notes.notes[index] = { ...notes.notes[index], syncError: 'Note is locked' }
          // Until the store lists its refused notes itself, they are given to it here.
          if (!('refusedNotes' in notes)) notes.refusedNotes = notes.notes.filter((note) => note.syncError)
        },
        made.note.id,
      )
      const row = page.locator('.pages-group > .note-row[draggable="true"]', { hasText: 'Refused one' })
      await row.locator('.refused-mark').waitFor()
      assert.equal(await row.locator('.pi-exclamation-circle').getAttribute('title'), 'Note is locked')
      assert.equal(await row.locator('.row-face').getAttribute('title'), 'Refused one')
      assert.equal(await page.locator('.refused-mark').count(), 2, 'the root row and the recent row')
    } finally {
      await context.close()
    }
  })
})

describe('notebook actions', () => {
  test('rename: trimmed and sent once on Enter or blur; blanks and Escape send nothing', async () => {
    const renames = [
      { name: 'trimmed text and Enter sends it once', title: 'First', type: '  New  ', key: 'Enter', sent: ['New'], shown: 'New' },
      { name: 'blanks send nothing', title: 'Second', type: '   ', key: 'Enter', sent: [], shown: 'Second' },
      { name: 'Escape keeps the name', title: 'Third', type: 'Changed', key: 'Escape', sent: [], shown: 'Third' },
      { name: 'leaving the field commits', title: 'Fourth', type: 'Blurred', key: null, sent: ['Blurred'], shown: 'Blurred' },
    ]
    const { context, page, made } = await layoutWith((data, userId) =>
      Object.fromEntries(renames.map(({ title }) => [title, data.makeNote(userId, { title, type: 'folder' })])),
    )
    try {
      for (const rename of renames) {
        const notebook = made[rename.title]
        const row = page.locator(`.notebook-row[data-notebook-id="${notebook.id}"]`)
        await row.locator('.row-label').dblclick()
        const field = row.locator('.name-field')
        const selection = await field.evaluate((input) => [document.activeElement === input, input.selectionStart, input.selectionEnd])
        assert.deepEqual(selection, [true, 0, rename.title.length], rename.name)
        await field.fill(rename.type)
        const since = mark()
        if (rename.key) await field.press(rename.key)
        else await page.locator('.section-label', { hasText: 'System' }).click()
        await field.waitFor({ state: 'detached' })
        await row.locator('.row-label', { hasText: rename.shown }).waitFor()
        // A PUT that was sent has its answer in the list by now; none more follows.
        const puts = writes(since)
        assert.deepEqual(puts.map((r) => [r.method, r.path, r.json.title]), rename.sent.map((title) => ['PUT', `/api/notes/${notebook.id}`, title]), rename.name)
        assert.equal(await currentPath(page), '/', rename.name)
      }
    } finally {
      await context.close()
    }
  })

  test('deleting a notebook of 3 notes asks first; "No" sends nothing, "Yes" deletes and leaves its open note', async () => {
    const { context, page, made } = await layoutWith(
      (data, userId) => {
        const work = data.makeNote(userId, { title: 'Work', type: 'folder' })
        const inside = [1, 2, 3].map((n) => data.makeNote(userId, { title: `Work ${n}`, parent_id: work.id }))
        data.makeNote(userId, { title: 'Empty', type: 'folder' })
        return { work, inside }
      },
      { path: '/' },
    )
    try {
      await page.goto(`${bed.appUrl}/notes/${made.inside[1].id}`)
      await notebookRow(page, 'Work').hover()
      const since = mark()
      await notebookRow(page, 'Work').getByTitle('Delete notebook').click()
      const dialog = page.locator('.p-confirmdialog')
      assert.equal(await dialog.locator('.p-confirmdialog-message').textContent(), 'Delete "Work" and its 3 note(s)?')
      assert.equal(await dialog.locator('.p-dialog-title').textContent(), 'Delete Notebook')
      assert.equal(await dialog.locator('.pi-trash').count(), 1)
      await dialog.getByRole('button', { name: 'No' }).click()
      await dialog.waitFor({ state: 'detached' })
      assert.deepEqual(writes(since), [])

      await notebookRow(page, 'Empty').hover()
      await notebookRow(page, 'Empty').getByTitle('Delete notebook').click()
      assert.equal(await dialog.locator('.p-confirmdialog-message').textContent(), 'Delete "Empty"?')
      await dialog.getByRole('button', { name: 'No' }).click()
      await dialog.waitFor({ state: 'detached' })

      await notebookRow(page, 'Work').hover()
      await notebookRow(page, 'Work').getByTitle('Delete notebook').click()
      assert.equal(await dialog.locator('.confirm-danger-btn').textContent(), 'Yes')
      await dialog.locator('.confirm-danger-btn').click()
      await waitForPath(page, '/')
      assert.deepEqual(writes(since).map((r) => [r.method, r.path]), [['DELETE', `/api/notes/${made.work.id}`]])
      assert.equal(await notebookRow(page, 'Work').count(), 0)
    } finally {
      await context.close()
    }
  })

  test('New Notebook lists "New Notebook" and stays on the page; New Note opens an empty note', async () => {
    const { context, page } = await layoutWith()
    try {
      const since = mark()
      await action(page, 'New Notebook').click()
      await notebookRow(page, 'New Notebook').waitFor()
      assert.equal(await page.locator('.name-field').count(), 0)
      assert.equal(await currentPath(page), '/')
      const beforeNote = mark()
      await action(page, 'New Note').click()
      const created = await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since: beforeNote })
      assert.deepEqual(created.json, { title: '', type: 'note' })
      await page.waitForFunction(() => window.location.pathname.startsWith('/notes/'))

      // In a notebook: the note goes there and the notebook opens.
      await notebookRow(page, 'New Notebook').hover()
      await notebookRow(page, 'New Notebook').getByTitle('New note in notebook').click()
      await page.locator('.notebook-notes .note-row', { hasText: 'Untitled' }).waitFor()
      const posts = writes(since).filter((r) => r.method === 'POST')
      assert.equal(posts.length, 3)
      assert.equal(posts[2].json.parent_id, bed.service.data.notes.get(posts[2].json.parent_id)?.id)
      assert.equal(posts[2].json.type, 'note')
    } finally {
      await context.close()
    }
  })

  test('a refused creation or rename goes to the console and changes nothing', async () => {
    const { context, page } = await layoutWith((data, userId) => {
      data.makeNote(userId, { title: 'Kept', type: 'folder' })
    })
    const errors = []
    page.on('console', (message) => {
      if (message.type() === 'error' && message.text().startsWith('Could not ')) errors.push(message.text())
    })
    const unhandled = []
    page.on('pageerror', (error) => unhandled.push(error.message))
    try {
      bed.service.when({ method: 'POST', path: '/api/notes' }).fail(422, { error: 'Not allowed' })
      bed.service.when({ method: 'PUT', path: /^\/api\/notes\// }).fail(422, { error: 'Not allowed' })
      const logged = new Promise((resolve) => {
        page.on('console', () => errors.length === 3 && resolve())
      })
      await action(page, 'New Note').click()
      await action(page, 'New Notebook').click()
      await notebookRow(page, 'Kept').locator('.row-label').dblclick()
      await page.locator('.name-field').fill('Renamed')
      await page.locator('.name-field').press('Enter')
      await logged
      assert.equal(await currentPath(page), '/')
      assert.deepEqual(await rowLabels(page.locator('.notebook-row')), ['Kept'])
      assert.equal(errors.length, 3)
      assert.deepEqual(unhandled, [])
    } finally {
      await context.close()
    }
  })
})

describe('drag and drop', () => {
  test('notes move onto notebooks and out to the root; a root note on "Pages" sends nothing', async () => {
    const { context, page, made } = await layoutWith((data, userId) => {
      const work = data.makeNote(userId, { title: 'Work', type: 'folder' })
      const home = data.makeNote(userId, { title: 'Home', type: 'folder' })
      const loose = data.makeNote(userId, { title: 'Loose' })
      return { work, home, loose }
    })
    try {
      const pages = page.locator('.pages-label')
      let since = mark()
      await rootRow(page, made.loose.id).dragTo(pages)
      assert.deepEqual(writes(since), [])

      // Dragged from the root onto a notebook, which then opens.
      await rootRow(page, made.loose.id).dragTo(notebookRow(page, 'Work'))
      await page.locator('.notebook-notes .note-row', { hasText: 'Loose' }).waitFor()
      assert.deepEqual(
        writes(since).map((r) => [r.method, r.path, r.json]),
        [['PATCH', `/api/notes/${made.loose.id}/move`, { parent_id: made.work.id }]],
      )

      // From one notebook onto another, and from there back to the root.
      since = mark()
      await page.locator('.notebook-notes .note-row', { hasText: 'Loose' }).dragTo(notebookRow(page, 'Home'))
      await page.waitForFunction(() => document.querySelectorAll('.notebook-notes').length === 2)
      await page.locator('.notebook-notes .note-row', { hasText: 'Loose' }).dragTo(pages)
      await rootRow(page, made.loose.id).waitFor()
      assert.deepEqual(
        writes(since).map((r) => r.json),
        [{ parent_id: made.home.id }, { parent_id: null }],
      )
      assert.equal(bed.service.data.notes.get(made.loose.id).parent_id, null)
      // Recent rows are not draggable.
      assert.equal(await page.locator('.note-row:has(.recent-icon)').getAttribute('draggable'), null)
      assert.equal(await page.locator('.drop-target, .drop-root').count(), 0)
    } finally {
      await context.close()
    }
  })

  test("a note's drag carries its own type beside its id", async () => {
    const { context, page, made } = await layoutWith((data, userId) => ({ note: data.makeNote(userId, { title: 'Carried' }) }))
    try {
      const carried = await rootRow(page, made.note.id).evaluate((row) => {
        const transfer = new DataTransfer()
        row.dispatchEvent(new DragEvent('dragstart', { bubbles: true, dataTransfer: transfer }))
        row.dispatchEvent(new DragEvent('dragend', { bubbles: true, dataTransfer: transfer }))
        return { text: transfer.getData('text/plain'), note: transfer.getData('application/x-velnor-note') }
      })
      assert.deepEqual(carried, { text: made.note.id, note: made.note.id })
    } finally {
      await context.close()
    }
  })
})

describe('shortcuts and slots', () => {
  test('Ctrl+N under a tag filter clears it, sends one POST and opens the note', async () => {
    const { context, page } = await layoutWith((data, userId) => {
      const note = data.makeNote(userId, { title: 'Tagged' })
      const tag = { id: 'tag-1', name: 'work', color: null, user_id: userId }
      data.tags.set(tag.id, tag)
      data.noteTags.set(note.id, new Set([tag.id]))
    })
    try {
      await withStores(page, async ({ tags }) => {
        await tags.fetchTags()
        await tags.filterByTag('tag-1')
      })
      await page.locator('.tag-filter-banner', { hasText: 'work' }).waitFor()
      assert.deepEqual(await labels(page), ['Filtered Pages', 'System'])
      const since = mark()
      // Ctrl+Alt+N is another combination (the quick-note shortcut a user may record).
      await page.keyboard.press('Control+Alt+n')
      await page.keyboard.press('Control+n')
      await page.waitForFunction(() => /^\/notes\/[^/]+$/.test(window.location.pathname))
      const posts = writes(since)
      assert.deepEqual(posts.map((r) => [r.method, r.path, r.json]), [['POST', '/api/notes', { title: '', type: 'note' }]])
      const openedId = (await currentPath(page)).split('/').pop()
      assert.equal(bed.service.data.notes.get(openedId)?.title, '')
      assert.equal(await page.locator('.tag-filter-banner').count(), 0)
      assert.equal(await readState(page, ({ tags }) => tags.activeTagId), null)
    } finally {
      await context.close()
    }
  })

  test('Ctrl+K opens the search slot and Ctrl+J toggles the assistant, which loads on first opening', async () => {
    const { context, page } = await layoutWith()
    try {
      assert.equal(await slotOpen(page, 'SearchDialog'), false)
      assert.equal(await slotOpen(page, 'AiAssistantPanel'), null, 'not loaded before its first opening')
      await page.keyboard.press('Control+k')
      await waitForSlot(page, 'SearchDialog', true)
      // The open dialog covers the sidebar; Escape in its field closes it.
      await page.locator('.search-field').press('Escape')
      await waitForSlot(page, 'SearchDialog', false)
      // Upper case (Shift held, or Caps Lock) is the same shortcut.
      await page.keyboard.press('Control+Shift+J')
      await waitForSlot(page, 'AiAssistantPanel', true)
      await page.keyboard.press('Control+j')
      await waitForSlot(page, 'AiAssistantPanel', false)
      await action(page, 'Ask Velnor').click()
      await waitForSlot(page, 'AiAssistantPanel', true)
    } finally {
      await context.close()
    }
  })
})

describe('wiring', () => {
  test('two "tray-sync" during one sync give one list request; the title counts up from that sync', async () => {
    const { context, page } = await layoutWith(() => {}, { clock: true })
    try {
      const held = bed.service.when({ method: 'GET', path: '/api/notes', times: 1 }).hang()
      const since = mark()
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
      await bed.service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since })
      await page.evaluate(() => {
        window.__bridgeDeliver('tray-sync', null)
        window.__bridgeDeliver('tray-sync', {})
      })
      const syncButton = page.locator('.sync-btn')
      await syncButton.hover()
      assert.equal(await syncButton.getAttribute('title'), 'Syncing...')
      held.release()
      await page.waitForFunction(() => !document.querySelector('.sync-btn.syncing'))
      assert.equal(sent(since).filter((r) => r.method === 'GET' && r.path === '/api/notes').length, 1)

      for (const [ms, title] of [
        [0, 'Last synced 0s ago'],
        [12400, 'Last synced 12s ago'],
        // 59.6 s: a minute, and still before the 60 s timer's own sync.
        [47200, 'Last synced 1m ago'],
      ]) {
        await page.clock.runFor(ms)
        await page.mouse.move(0, 500)
        await syncButton.hover()
        assert.equal(await syncButton.getAttribute('title'), title)
      }
    } finally {
      await context.close()
    }
  })

  test('after sign-out and sign-in, with a listen answer held past the unmount, one listener of each kind', async () => {
    const { context, page, account } = await layoutWith()
    try {
      // Counts the listeners that are in place, by kind.
      await page.evaluate(() => {
        const live = new Map()
        const key = (target, type) => `${target === window ? 'window' : target === document ? 'document' : 'other'}:${type}`
        const add = EventTarget.prototype.addEventListener
        const remove = EventTarget.prototype.removeEventListener
        EventTarget.prototype.addEventListener = function (type, listener, options) {
          const name = key(this, type)
          if (!live.has(name)) live.set(name, new Set())
          live.get(name).add(listener)
          return add.call(this, type, listener, options)
        }
        EventTarget.prototype.removeEventListener = function (type, listener, options) {
          live.get(key(this, type))?.delete(listener)
          return remove.call(this, type, listener, options)
        }
        window.__liveListeners = (name) => live.get(name)?.size ?? 0
      })
      // Counting starts with this layout: sign out, then in again with the host slow to answer.
      await withStores(page, ({ auth }) => auth.logout())
      await waitForPath(page, '/login')
      await page.evaluate(() => {
        window.__heldListens = []
        window.__bridge.answers.listen = () => new Promise((resolve) => window.__heldListens.push(resolve))
      })
      await signInThroughStore(page, account)
      await goTo(page, '/')
      await page.locator('.velnor-layout').waitFor()
      await withStores(page, ({ auth }) => auth.logout())
      await waitForPath(page, '/login')
      await signInThroughStore(page, account)
      await goTo(page, '/')
      await page.locator('.velnor-layout').waitFor()
      // Both listen calls are answered only now, the first one long after its layout went.
      await page.evaluate(() => window.__heldListens.forEach((resolve) => resolve()))
      await page.waitForFunction(() => window.__bridge.calls.filter((call) => call.key === 'unlisten').length >= 1)

      const counts = await page.evaluate(() => ({
        online: window.__liveListeners('window:online'),
        keydown: window.__liveListeners('document:keydown'),
        visibility: window.__liveListeners('document:visibilitychange'),
        traySync: window.__bridge.listeners.filter((listener) => listener.event === 'tray-sync').length,
      }))
      assert.deepEqual(counts, { online: 1, keydown: 1, visibility: 1, traySync: 1 })

      const since = mark()
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
      await page.waitForFunction(() => !document.querySelector('.sync-btn.syncing'))
      await bed.service.waitForRequest({ method: 'GET', path: '/api/tags' }, { since })
      assert.equal(sent(since).filter((r) => r.method === 'GET' && r.path === '/api/notes').length, 1)
    } finally {
      await context.close()
    }
  })

  test('offline, then reconnected: the banners in turn', async () => {
    const { context, page } = await layoutWith(() => {}, { clock: true })
    try {
      bed.service.setUnreachable(true)
      await withStores(page, ({ notes }) => notes.fetchNotes())
      await page.getByText('You are offline — viewing cached data').waitFor()
      assert.equal(await page.locator('.offline-banner .pi-wifi-off').count(), 1)
      const probe = bed.service.when({ method: 'GET', path: '/api/health', times: 1, includePreflight: false }).hang()
      bed.service.setUnreachable(false)
      await page.clock.runFor(10000)
      await page.getByText('Trying to reconnect…').waitFor()
      assert.equal(await page.locator('.offline-banner .pi-spinner').count(), 1)
      probe.release()
      await page.getByText('Reconnected to server').waitFor()
      assert.equal(await page.locator('.offline-banner').count(), 0)
      await page.clock.runFor(3000)
      await page.locator('.reconnected-banner').waitFor({ state: 'detached' })
    } finally {
      await context.close()
    }
  })

  test('the verification banner resends, and goes once the account is verified and the page turns visible', async () => {
    const { context, page, account } = await layoutWith(() => {}, { account: { verified: false } })
    try {
      const banner = page.locator('.verification-banner')
      assert.equal(
        await banner.textContent(),
        'Please verify your email address. Check your inbox or resend verification email. ',
      )
      const resend = bed.service.when({ method: 'POST', path: '/api/auth/resend-verification', times: 1 }).hang()
      await banner.getByRole('button').click()
      await banner.getByRole('button', { name: 'Sending…' }).waitFor()
      assert.equal(await banner.getByRole('button').isDisabled(), true)
      resend.release()
      await banner.getByRole('button', { name: 'resend verification email' }).waitFor()

      const setVisibility = (state) =>
        page.evaluate((value) => {
          Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => value })
          document.dispatchEvent(new Event('visibilitychange'))
        }, state)
      bed.service.data.setEmailVerified(account.user.id, true)
      let since = mark()
      // Hidden asks nothing; visible asks once.
      await setVisibility('hidden')
      await setVisibility('visible')
      await banner.waitFor({ state: 'detached' })
      assert.equal(sent(since).filter((r) => r.path === '/api/auth/me').length, 1)
      // Verified: becoming visible again asks nothing more.
      since = mark()
      await setVisibility('visible')
      assert.equal(sent(since).filter((r) => r.path === '/api/auth/me').length, 0)
    } finally {
      await context.close()
    }
  })
})

describe('update banner', () => {
  test('"Restart Now" goes through the process service; a refused restart keeps the banner', async () => {
    const { context, page } = await layoutWith(() => {}, {
      init: () => {
        window.__bridge.answers['plugin:updater|check'] = { rid: 7, currentVersion: '0.1.9', version: '0.2.0', date: '', body: '', rawJson: {} }
        window.__bridge.answers['plugin:updater|download_and_install'] = (args) => new Promise((resolve) => {
          window.__finishInstall = () => {
            window.__bridgeChannelSend(args.onEvent, { event: 'Started', data: { contentLength: 4000 } })
            window.__bridgeChannelSend(args.onEvent, { event: 'Progress', data: { chunkLength: 1000 } })
            resolve(null)
          }
        })
        window.__bridge.refusals['plugin:process|restart'] = 'restart refused'
      },
    })
    const relaunchErrors = []
    page.on('console', (message) => {
      if (message.type() === 'error' && message.text().startsWith('Relaunch failed:')) relaunchErrors.push(message.text())
    })
    try {
      const banner = page.locator('.update-banner')
      assert.equal(await banner.textContent(), 'A new version 0.2.0 is available!Update Now')
      assert.equal(await banner.locator('strong').textContent(), '0.2.0')
      await banner.getByRole('button', { name: 'Update Now' }).click()
      await banner.getByText('Downloading update… 0%').waitFor()
      await page.evaluate(() => window.__finishInstall())
      await banner.getByText('Update downloaded. Please restart the app to complete.').waitFor()
      const restarts = () => page.evaluate(() => window.__bridge.calls.filter((call) => call.key === 'plugin:process|restart').length)
      assert.equal(await restarts(), 1, 'the automatic restart, refused')

      const logged = page.waitForEvent('console', { predicate: (message) => message.text().startsWith('Relaunch failed:') })
      await banner.getByRole('button', { name: 'Restart Now' }).click()
      await logged
      assert.equal(await restarts(), 2)
      assert.equal(await banner.getByRole('button', { name: 'Restart Now' }).count(), 1)
      assert.deepEqual(relaunchErrors, ['Relaunch failed: restart refused'])

      await page.evaluate(() => delete window.__bridge.refusals['plugin:process|restart'])
      await banner.getByRole('button', { name: 'Restart Now' }).click()
      await page.waitForFunction(() => window.__bridge.calls.filter((call) => call.key === 'plugin:process|restart').length === 3)
      assert.equal(relaunchErrors.length, 1)
    } finally {
      await context.close()
    }
  })

  test('a dismissed update shows no banner', async () => {
    const { context, page } = await layoutWith(() => {}, {
      init: () => {
        window.__bridge.answers['plugin:updater|check'] = { rid: 1, version: '0.2.0' }
      },
    })
    try {
      const banner = page.locator('.update-banner')
      await banner.waitFor()
      await banner.getByTitle('Dismiss').click()
      await banner.waitFor({ state: 'detached' })
      assert.equal(await readStorage(page, StorageKeys.updateDismissedVersion), '0.2.0')
    } finally {
      await context.close()
    }
  })
})

describe('narrow window', () => {
  test('at 700px the drawer opens from the top bar and closes when a note is chosen or the page is dimmed', async () => {
    const { context, page, made } = await layoutWith((data, userId) => ({ note: data.makeNote(userId, { title: 'Pick me' }) }))
    try {
      await page.setViewportSize({ width: 700, height: 800 })
      const sidebar = page.locator('.sidebar')
      const onScreen = () => sidebar.evaluate((element) => element.getBoundingClientRect().right > 0)
      await page.locator('.narrow-top-bar').waitFor()
      await page.waitForFunction(() => document.querySelector('.sidebar').getBoundingClientRect().right <= 0)
      await page.locator('.narrow-top-bar').getByTitle('Menu').click()
      await page.waitForFunction(() => document.querySelector('.sidebar').getBoundingClientRect().left >= 0)
      await page.locator('.sidebar-overlay').click({ position: { x: 650, y: 400 } })
      await page.waitForFunction(() => document.querySelector('.sidebar').getBoundingClientRect().right <= 0)

      await page.locator('.narrow-top-bar').getByTitle('Menu').click()
      await page.waitForFunction(() => document.querySelector('.sidebar').getBoundingClientRect().left >= 0)
      await rootRow(page, made.note.id).click()
      await waitForPath(page, `/notes/${made.note.id}`)
      await page.waitForFunction(() => document.querySelector('.sidebar').getBoundingClientRect().right <= 0)
      assert.equal(await onScreen(), false)
      assert.equal(await page.locator('.sidebar-overlay').count(), 0)

      await page.setViewportSize({ width: 1200, height: 800 })
      assert.equal(await page.locator('.narrow-top-bar').isVisible(), false)
      assert.equal(await page.locator('.drawer-close').isVisible(), false)
    } finally {
      await context.close()
    }
  })
})

describe('short window', () => {
  test('at 1024 x 520 with the tags open, the sidebar scrolls and the account row and Settings stay in view and take clicks', async () => {
    const { context, page } = await layoutWith((data, userId) => {
      for (let n = 1; n <= 12; n += 1) data.tags.set(`tag-${userId}-${n}`, { id: `tag-${userId}-${n}`, user_id: userId, name: `Tag ${n}`, color: null })
    })
    try {
      await page.setViewportSize({ width: 1024, height: 520 })
      await page.locator('.tag-section-toggle').click()
      await page.locator('.tag-row').nth(11).waitFor()
      const sidebar = await page.locator('.sidebar').evaluate((element) => ({ scroll: element.scrollHeight, client: element.clientHeight }))
      assert.ok(sidebar.scroll > sidebar.client, JSON.stringify(sidebar))
      // The last tag is reached by scrolling the sidebar.
      await page.locator('.tag-row .tag-name').nth(11).click()
      await page.locator('.tag-filter-banner').waitFor()

      // Playwright's click fails where another element would take the pointer at the control.
      const corner = page.locator('.user-corner')
      const box = await corner.boundingBox()
      assert.ok(box.y >= 0 && box.y + box.height <= 520, JSON.stringify(box))
      await corner.getByTitle('Settings', { exact: true }).click()
      await waitForPath(page, '/settings')
      await page.goto(bed.appUrl + '/')
      await corner.getByTitle('Account settings').click()
      await waitForPath(page, '/settings')
    } finally {
      await context.close()
    }
  })
})
