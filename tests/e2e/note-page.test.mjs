// The note page's save path against the fake service, read from its request log: what typing
// sends and when, conflicts, Ctrl+S, Pin, Delete, a restart and a reload within the pause.
import assert from 'node:assert/strict'
import { after, afterEach, before, describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { badgeTexts, watchSaveBadge } from '../support/saveBadge.mjs'
import { goTo, storedQueue, untilState, untilStored, withStores } from '../support/stores.mjs'
import { startTestBed } from './support/setup.mjs'
import { badge, editor, editorHtml, openNotePage, putsTo, savesSettled, shownNote, titleField, typeInBody } from './support/notePageApp.mjs'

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
const oneNote = (fields = {}) => (data, userId) => ({ note: data.makeNote(userId, { title: 'Plan', content: '<p>start</p>', ...fields }) })
const stored = (id) => bed.service.data.notes.get(id)

describe('typing', () => {
  test('title and body typed within one pause go in one update carrying both', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote())
    try {
      const since = mark()
      await titleField(page).click()
      await page.keyboard.press('End')
      await page.keyboard.type(' B')
      // The sidebar shows the new title at once, with no request.
      await page.locator('.note-row .row-label', { hasText: 'Plan B' }).first().waitFor()
      await typeInBody(page, ' more')
      await page.clock.runFor(999)
      assert.equal(putsTo(bed.service, made.note.id, since).length, 0)
      await page.clock.runFor(1)
      const put = await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
      assert.equal(put.json.title, 'Plan B')
      assert.equal(put.json.content, '<p>start more</p>')
      assert.equal(put.json.version, 1)
      await badge(page).getByText('Saved').waitFor()
      assert.equal(await badge(page).locator('i').getAttribute('class'), 'pi pi-check')
      // The badge's timer, then the frames of its fade.
      await page.clock.runFor(1000)
      await page.clock.runFor(500)
      await badge(page).waitFor({ state: 'detached' })
    } finally {
      await context.close()
    }
  })

  test('every update held 2 s while typing for 4 s: never two at once, and the service ends with the editor', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote({ content: '<p></p>' }))
    try {
      bed.service.when({ method: 'PUT', path: `/api/notes/${made.note.id}` }).delay(2000)
      await editor(page).click()
      for (let word = 0; word < 10; word += 1) {
        await page.keyboard.type(`w${word} `)
        // Some gaps outlast the pause, some do not; 4.4 s of typing in all.
        await page.clock.runFor(word % 3 === 2 ? 1100 : 300)
      }
      await page.clock.runFor(1000)
      const typed = await editorHtml(page)
      assert.match(typed, /w9/)
      await untilState(page, ({ notes }) => !notes.saving)
      await page.waitForFunction(
        ({ id, url, tokenKey }) => fetch(`${url}/api/notes/${id}`, { headers: { Authorization: `Bearer ${localStorage.getItem(tokenKey)}` } })
          .then((reply) => reply.json())
          .then((note) => note.content === document.querySelector('.note-editor .ProseMirror').editor.getHTML()),
        { id: made.note.id, url: bed.service.url, tokenKey: StorageKeys.accessToken },
        { polling: 200, timeout: 20000 },
      )
      assert.equal(stored(made.note.id).content, typed)
      const puts = putsTo(bed.service, made.note.id)
      assert.ok(puts.length >= 2, `${puts.length} updates`)
      for (let i = 1; i < puts.length; i += 1) {
        assert.ok(puts[i].at - puts[i - 1].at >= 1990, `update ${i} began ${puts[i].at - puts[i - 1].at} ms after the one before`)
      }
      assert.deepEqual(await storedQueue(page), [])
    } finally {
      await context.close()
    }
  })

  test('Ctrl+S sends title and body at once; nothing more after the pause', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote())
    try {
      const since = mark()
      await typeInBody(page, '!')
      await page.keyboard.press('Control+s')
      const put = await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
      assert.deepEqual([put.json.title, put.json.content], ['Plan', '<p>start!</p>'])
      await page.clock.runFor(3000)
      assert.equal(putsTo(bed.service, made.note.id, since).length, 1)
    } finally {
      await context.close()
    }
  })

  test('switching notes within the pause sends the pending fields before the next note is read', async () => {
    const { made, context, page } = await openNotePage(bed, (data, userId) => ({
      note: data.makeNote(userId, { title: 'A', content: '<p>a</p>' }),
      other: data.makeNote(userId, { title: 'B', content: '<p>b</p>' }),
    }))
    try {
      const since = mark()
      await typeInBody(page, 'x')
      await goTo(page, `/notes/${made.other.id}`)
      await shownNote(page, made.other.id)
      // The update may need a preflight the read does not: the first word on A's path counts.
      const log = bed.service.log.slice(since)
      const firstOnA = log.findIndex((r) => r.path === `/api/notes/${made.note.id}` && ['OPTIONS', 'PUT'].includes(r.method))
      const readOfB = log.findIndex((r) => r.method === 'GET' && r.path === `/api/notes/${made.other.id}`)
      assert.ok(firstOnA >= 0 && firstOnA < readOfB, log.map((r) => `${r.method} ${r.path}`).join(', '))
      assert.equal(putsTo(bed.service, made.note.id, since).length, 1)
      assert.equal(stored(made.note.id).content, '<p>ax</p>')
      await page.clock.runFor(2000)
      assert.equal(putsTo(bed.service, made.other.id, since).length, 0)
      assert.equal(await editorHtml(page), '<p>b</p>')
    } finally {
      await context.close()
    }
  })

  test('Enter in the title moves the caret to the start of the body and adds no line break', async () => {
    const { context, page } = await openNotePage(bed, oneNote())
    try {
      await titleField(page).click()
      await page.keyboard.press('Enter')
      // The editor takes the focus in the next frame.
      await page.clock.runFor(50)
      await page.keyboard.type('>')
      assert.equal(await titleField(page).inputValue(), 'Plan')
      assert.equal(await editorHtml(page), '<p>&gt;start</p>')
    } finally {
      await context.close()
    }
  })
})

describe('conflicts and refusals', () => {
  test('a newer copy on the service: it is read, the typed text stays and reaches the service, no "Saved" between', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote())
    try {
      // Another device saved meanwhile.
      Object.assign(stored(made.note.id), { content: '<p>theirs</p>', version: 2 })
      await watchSaveBadge(page)
      const since = mark()
      await typeInBody(page, ' mine')
      await page.clock.runFor(1000)
      await untilState(page, ({ notes }, id) => notes.currentNote?.id === id && notes.currentNote.version === 3, made.note.id)
      const sent = bed.service.log.slice(since).filter((r) => r.method !== 'OPTIONS' && r.path === `/api/notes/${made.note.id}`)
      assert.deepEqual(sent.map((r) => [r.method, r.json?.version]), [['PUT', 1], ['GET', undefined], ['PUT', 2]])
      assert.equal(stored(made.note.id).content, '<p>start mine</p>')
      assert.equal(await editorHtml(page), '<p>start mine</p>')
      await badge(page).getByText('Saved').waitFor()
      assert.deepEqual(await badgeTexts(page), ['Saving', 'Saved'])
    } finally {
      await context.close()
    }
  })

  const otherDevice = [
    { name: 'renamed it while the user typed in the body', theirs: { title: 'Their title' }, type: (page) => typeInBody(page, ' mine'), shown: { title: 'Their title', content: '<p>start mine</p>' } },
    {
      name: 'rewrote the body while the user typed in the title',
      theirs: { content: '<p>theirs</p>' },
      async type(page) {
        await titleField(page).click()
        await page.keyboard.press('End')
        await page.keyboard.type(' B')
      },
      shown: { title: 'Plan B', content: '<p>theirs</p>' },
    },
  ]
  for (const { name, theirs, type, shown } of otherDevice) {
    test(`another device ${name}: after the conflict its change shows, the user's stays`, async () => {
      const { made, context, page } = await openNotePage(bed, oneNote())
      try {
        Object.assign(stored(made.note.id), theirs, { version: 2 })
        await type(page)
        await page.clock.runFor(1000)
        await untilState(page, ({ notes }, id) => notes.currentNote?.id === id && notes.currentNote.version === 3, made.note.id)
        await savesSettled(page)
        const onService = stored(made.note.id)
        assert.deepEqual([onService.title, onService.content], [shown.title, shown.content])
        await page.waitForFunction((title) => document.querySelector('textarea.note-title').value === title, shown.title)
        assert.equal(await editorHtml(page), shown.content)
        // The next edit of the other device's field starts from its text.
        const since = mark()
        await page.keyboard.press('Control+s')
        await savesSettled(page)
        const [put] = putsTo(bed.service, made.note.id, since)
        assert.deepEqual([put.json.title, put.json.content], [shown.title, shown.content])
      } finally {
        await context.close()
      }
    })
  }

  test('a save whose session ended before its 503 shows as not saved; signed in again, it is sent and shown', async () => {
    const { account, made, context, page } = await openNotePage(bed, oneNote())
    try {
      await watchSaveBadge(page)
      const held = bed.service.when({ method: 'PUT', path: `/api/notes/${made.note.id}`, times: 1 }).hang()
      const since = mark()
      await typeInBody(page, ' one two')
      await page.clock.runFor(1000)
      await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
      // A refused timed refresh clears the session without leaving the page.
      await withStores(page, ({ auth }) => auth.clearAuth())
      held.release({ status: 503 })
      await badge(page).getByText('Not saved: the session ended. It is sent when this account signs in again.').waitFor()
      assert.ok(!(await badgeTexts(page)).includes('Saved'))
      assert.equal(stored(made.note.id).content, '<p>start</p>')

      await withStores(page, ({ auth }, credentials) => auth.login(credentials), { email: account.email, password: account.password })
      const again = mark()
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
      await untilStored(page, StorageKeys.offlineMutations, '[]')
      await savesSettled(page)
      assert.equal(putsTo(bed.service, made.note.id, again).length, 1)
      assert.equal(stored(made.note.id).content, '<p>start one two</p>')
      assert.equal(await editorHtml(page), '<p>start one two</p>')
    } finally {
      await context.close()
    }
  })

  test('a refusal shows the service\'s text and keeps the fields for the next Ctrl+S', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote())
    try {
      bed.service.when({ method: 'PUT', path: `/api/notes/${made.note.id}`, times: 1 }).fail(422, { error: 'Content too large' })
      await typeInBody(page, ' big')
      await page.clock.runFor(1000)
      await badge(page).getByText('Failed to save: Content too large').waitFor()
      assert.equal(await badge(page).locator('i').getAttribute('class'), 'pi pi-exclamation-circle')
      const since = mark()
      await page.keyboard.press('Control+s')
      await badge(page).getByText('Saved').waitFor()
      assert.equal(putsTo(bed.service, made.note.id, since).length, 1)
      assert.equal(stored(made.note.id).content, '<p>start big</p>')
    } finally {
      await context.close()
    }
  })
})

describe('pin and delete', () => {
  test('Pin saves at once and shows the filled bookmark', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote())
    try {
      const since = mark()
      await page.getByTitle('Pin').click()
      const put = await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
      assert.equal(put.json.is_pinned, true)
      await page.locator('button[title="Pin"].active i.pi-bookmark-fill').waitFor()
    } finally {
      await context.close()
    }
  })

  test('Delete asks with the title as text; "Yes" sends what was typed, then the DELETE, then "/"', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote({ title: '<b>Plan</b> & "co"' }))
    try {
      assert.equal(await page.locator('.crumb-title').textContent(), '<b>Plan</b> & "co"')
      const since = mark()
      await typeInBody(page, ' last words')
      await page.getByTitle('Delete').click()
      const dialog = page.locator('.p-confirmdialog')
      await dialog.getByText('Delete Note').waitFor()
      assert.equal(
        (await dialog.locator('.p-confirmdialog-message').textContent()).trim(),
        'Delete "<b>Plan</b> & "co""? It goes to Trash, where it can be restored.',
      )
      assert.equal(await dialog.locator('b').count(), 0)
      await dialog.getByRole('button', { name: 'No' }).click()
      // The frames of the dialog's leaving.
      await page.clock.runFor(500)
      await dialog.waitFor({ state: 'detached' })
      assert.equal(bed.service.log.slice(since).filter((r) => r.method === 'DELETE').length, 0)
      await page.getByTitle('Delete').click()
      await dialog.locator('.confirm-danger-btn', { hasText: 'Yes' }).click()
      await page.waitForFunction(() => window.location.pathname === '/')
      const order = bed.service.log.slice(since).filter((r) => ['PUT', 'DELETE'].includes(r.method)).map((r) => `${r.method} ${r.path}`)
      assert.deepEqual(order, [`PUT /api/notes/${made.note.id}`, `DELETE /api/notes/${made.note.id}`])
      const trashed = bed.service.data.notes.get(made.note.id)
      assert.ok(trashed.deleted_at)
      assert.equal(trashed.content, '<p>start last words</p>')
    } finally {
      await context.close()
    }
  })

  test('a delete whose session ended before its 503 leaves the note shown; signed in again, it is still there and nothing is sent again', async () => {
    const { account, made, context, page } = await openNotePage(bed, oneNote())
    try {
      const held = bed.service.when({ method: 'DELETE', path: `/api/notes/${made.note.id}`, times: 1 }).hang()
      const since = mark()
      await page.getByTitle('Delete').click()
      await page.locator('.p-confirmdialog .confirm-danger-btn', { hasText: 'Yes' }).click()
      await bed.service.waitForRequest({ method: 'DELETE', path: `/api/notes/${made.note.id}` }, { since })
      // A refused timed refresh clears the session without leaving the page.
      await withStores(page, ({ auth }) => auth.clearAuth())
      held.release({ status: 503 })
      await untilState(page, ({ notes }) => !notes.loading)
      await page.clock.runFor(500)
      assert.equal(await page.evaluate(() => window.location.pathname), `/notes/${made.note.id}`)
      assert.equal(await titleField(page).inputValue(), 'Plan')
      assert.ok(!stored(made.note.id).deleted_at)

      await withStores(page, ({ auth }, credentials) => auth.login(credentials), { email: account.email, password: account.password })
      const again = mark()
      await page.evaluate(() => window.__bridgeDeliver('tray-sync', null))
      await bed.service.waitForRequest({ method: 'GET', path: '/api/notes' }, { since: again })
      await savesSettled(page)
      assert.deepEqual(await storedQueue(page), [])
      assert.equal(bed.service.log.slice(again).filter((r) => r.method === 'DELETE').length, 0)
      assert.ok(!stored(made.note.id).deleted_at)
      await untilState(page, ({ notes }, id) => notes.notes.some((n) => n.id === id && n.title === 'Plan'), made.note.id)
    } finally {
      await context.close()
    }
  })
})

describe('the program ending', () => {
  test('"Restart Now" within the pause: the typed text is on the service before the restart is asked', async () => {
    const { made, context, page } = await openNotePage(bed, oneNote(), {
      clock: false,
      init: () => {
        window.__bridge.answers['plugin:updater|check'] = { rid: 3, currentVersion: '0.1.0', version: '0.2.0', date: '', body: '', rawJson: {} }
        window.__bridge.answers['plugin:updater|download_and_install'] = () => new Promise((resolve) => (window.__finishInstall = resolve))
        window.__bridge.refusals['plugin:process|restart'] = 'not here'
      },
    })
    try {
      const banner = page.locator('.update-banner')
      await banner.getByRole('button', { name: 'Update Now' }).click()
      await page.waitForFunction(() => window.__finishInstall)
      await typeInBody(page, ' before restart')
      await page.evaluate(() => window.__finishInstall(null))
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:process|restart'))
      assert.equal(stored(made.note.id).content, '<p>start before restart</p>')
    } finally {
      await context.close()
    }
  })

  const reloads = [
    { name: 'within the pause', inFlight: false },
    { name: 'with its save on its way, whose answer dies with the page', inFlight: true },
  ]
  for (const { name, inFlight } of reloads) {
    test(`a reload ${name}: the typed text is queued and the next start sends it`, async () => {
      const { made, context, page } = await openNotePage(bed, oneNote())
      try {
        await typeInBody(page, ' unsent')
        let since = mark()
        if (inFlight) {
          bed.service.when({ method: 'PUT', path: `/api/notes/${made.note.id}`, times: 1 }).hang()
          await page.clock.runFor(1000)
          await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
          since = mark()
        }
        await page.reload()
        await page.waitForFunction(() => window.__bridge?.listeners.some((listener) => listener.event === 'tray-sync'))
        await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${made.note.id}` }, { since })
        await page.waitForFunction((key) => JSON.parse(localStorage.getItem(key) ?? '[]').length === 0, StorageKeys.offlineMutations)
        assert.equal(stored(made.note.id).content, '<p>start unsent</p>')
        assert.equal(putsTo(bed.service, made.note.id, since).length, 1)
      } finally {
        await context.close()
      }
    })
  }
})
