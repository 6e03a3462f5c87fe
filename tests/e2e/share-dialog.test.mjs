// The sharing dialog in the built app against the fake service: the requests it sends, the
// public link, the QR code that holds it, copying granted and refused, and a failing request.
import assert from 'node:assert/strict'
import { readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import { after, afterEach, before, describe, test } from 'node:test'
import QRCode from 'qrcode'
import { StorageKeys } from '../../frontend/core/storage.js'
import { waitForPath } from './support/app.mjs'
import { appDist } from './support/builds.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { goTo, untilState } from '../support/stores.mjs'
import { preparedPage } from './support/session.mjs'
import { startTestBed } from './support/setup.mjs'

let bed
before(async () => {
  bed = await startTestBed()
})
after(() => bed?.close())
const holds = []
afterEach(() => {
  for (const held of holds.splice(0)) held.release()
  bed.service.switches.clear()
})

const shares = (since) => bed.service.log.slice(since).filter((entry) => entry.method === 'PATCH' && entry.path.endsWith('/share'))
const mark = () => bed.service.log.length
const SHARE_PATH = /^\/api\/notes\/[^/]+\/share$/

/**
 * A signed-in page on the first of the notes that `build(data, userId)` returns, its clock
 * stopped; `storage` adds to or replaces the session's storage, `setup(context, page)` runs first.
 */
async function notePage(build, { storage = {}, setup } = {}) {
  const account = addAccount(bed.service)
  const made = build(bed.service.data, account.user.id)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, { ...sessionStorageFor(bed.service, account), ...storage })
  if (setup) await setup(context, page)
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
  await page.goto(`${bed.appUrl}/notes/${made[0].id}`)
  await page.locator('.note-page .note-shown textarea.note-title').waitFor()
  await untilState(page, ({ notes }, id) => notes.currentNote?.id === id, made[0].id)
  return { made, context, page }
}

/** Runs `check({ page, made })` on a fresh `notePage` and closes its context whatever happens. */
async function inNotePage(build, options, check) {
  if (typeof options === 'function') [options, check] = [{}, options]
  const { made, context, page } = await notePage(build, options)
  try {
    await check({ page, made })
  } finally {
    await context.close()
  }
}

const privateNote = (title = 'Plan') => (data, userId) => [data.makeNote(userId, { title, content: '<p>x</p>' })]
const publicNote = (fields = {}) => (data, userId) => [data.addShared(userId, { title: 'Shared plan', content: '<p>x</p>', ...fields })]

async function openDialog(page) {
  await page.locator('.note-page button[title="Share"]').click()
  await page.locator('.share-dialog').waitFor()
}

const switchOf = (page) => page.locator('.share-dialog .share-switch')
const linkField = (page) => page.locator('.share-dialog .share-link-field')
const passwordField = (page) => page.locator('.share-dialog .share-password-field')

async function sendsShare(page, since, act) {
  const answered = page.waitForResponse((response) => response.url().endsWith('/share') && response.request().method() === 'PATCH')
  await act()
  await answered
  await page.waitForFunction(() => document.querySelector('.share-dialog .share-switch')?.getAttribute('aria-disabled') !== 'true')
  const sent = shares(since)
  assert.equal(sent.length, 1, 'one PATCH')
  return sent[0].body
}

/** The dark modules of the canvas, read at each module's centre for a code of `size` modules. */
function canvasModules(page, size) {
  return page.evaluate((modules) => {
    const canvas = document.querySelector('.share-dialog canvas.share-qr')
    const scale = canvas.width / (modules + 2)
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data
    const dark = []
    for (let row = 0; row < modules; row += 1) {
      for (let col = 0; col < modules; col += 1) {
        const x = Math.floor((col + 1.5) * scale)
        const y = Math.floor((row + 1.5) * scale)
        dark.push(pixels[(y * canvas.width + x) * 4] < 128 ? 1 : 0)
      }
    }
    return { width: canvas.width, height: canvas.height, dark }
  }, size)
}

/** Waits until the dialog's canvas holds the QR code of `text` (the library's own encoding). */
async function waitForQrOf(page, text) {
  const code = QRCode.create(text)
  const expected = Array.from(code.modules.data, (bit) => (bit ? 1 : 0))
  for (let tries = 0; tries < 100; tries += 1) {
    const drawn = await canvasModules(page, code.modules.size)
    if (drawn.width === 160 && drawn.dark.join('') === expected.join('')) return
    await new Promise((done) => setTimeout(done, 20))
  }
  assert.fail(`the canvas does not hold the QR code of ${text}`)
}

describe('sharing dialog', () => {
  const cases = [
    {
      name: 'publishing with the password field empty',
      build: privateNote(),
      act: async (page) => switchOf(page).click(),
      body: '{"is_public":true}',
      after: { public: true, password: '', hint: false },
    },
    {
      name: 'updating the password of a public note',
      build: publicNote(),
      before: async (page) => passwordField(page).fill('s3cret'),
      act: async (page) => page.locator('.share-dialog button[title="Update password"]').click(),
      body: '{"is_public":true,"share_password":"s3cret"}',
      after: { public: true, password: '', hint: true },
    },
    {
      name: 'unpublishing, with a password typed',
      build: publicNote(),
      before: async (page) => passwordField(page).fill('s3cret'),
      act: async (page) => switchOf(page).click(),
      body: '{"is_public":false}',
      after: { public: false },
    },
  ]
  for (const { name, build, before: prepare, act, body, after: expected } of cases) {
    test(`${name} sends ${body}`, async () => {
      await inNotePage(build, async ({ page }) => {
        await openDialog(page)
        if (prepare) await prepare(page)
        const since = mark()
        assert.equal(await sendsShare(page, since, () => act(page)), body)
        assert.equal(await switchOf(page).getAttribute('aria-checked'), String(expected.public))
        assert.equal(await linkField(page).count(), expected.public ? 1 : 0)
        if (expected.public) {
          assert.equal(await passwordField(page).inputValue(), expected.password)
          assert.equal(await page.locator('.share-password-hint', { hasText: 'Password protected' }).count(), expected.hint ? 1 : 0)
        }
        // The share button of the action bar follows the note.
        assert.equal(await page.locator('.note-page button[title="Share"].active').count(), expected.public ? 1 : 0)
      })
    })
  }

  test('unpublishing empties the password field, and the next publish sends no password', async () => {
    await inNotePage(publicNote(), async ({ page }) => {
      await openDialog(page)
      await passwordField(page).fill('s3cret')
      await sendsShare(page, mark(), () => switchOf(page).click())
      assert.equal(await sendsShare(page, mark(), () => switchOf(page).click()), '{"is_public":true}')
      assert.equal(await passwordField(page).inputValue(), '')
    })
  })

  test('the password typed on one note goes with publishing the next', async () => {
    await inNotePage((data, userId) => [
      data.addShared(userId, { title: 'First' }),
      data.makeNote(userId, { title: 'Second' }),
    ], async ({ page, made }) => {
      await openDialog(page)
      await passwordField(page).fill('s3cret')
      await page.locator('.share-dialog .share-close').click()
      await goTo(page, `/notes/${made[1].id}`)
      await waitForPath(page, `/notes/${made[1].id}`)
      await untilState(page, ({ notes }, id) => notes.currentNote?.id === id, made[1].id)
      await openDialog(page)
      assert.equal(await linkField(page).count(), 0)
      assert.equal(await sendsShare(page, mark(), () => switchOf(page).click()), '{"is_public":true,"share_password":"s3cret"}')
      await page.locator('.share-password-hint', { hasText: 'Password protected' }).waitFor()
      // After a reload the dialog shows what the service holds.
      const token = bed.service.data.notes.get(made[1].id).share_token
      await page.reload()
      await page.locator('.note-page .note-shown textarea.note-title').waitFor()
      await openDialog(page)
      assert.equal(await linkField(page).inputValue(), `${bed.service.url}/public/${token}`)
      await page.locator('.share-password-hint', { hasText: 'Password protected' }).waitFor()
    })
  })

  test('sections are hidden while the note is not public or has no token', async () => {
    await inNotePage((data, userId) => {
      const note = data.makeNote(userId, { title: 'Odd' })
      note.is_public = true
      return [note]
    }, async ({ page }) => {
      await openDialog(page)
      assert.equal(await switchOf(page).getAttribute('aria-checked'), 'true')
      assert.equal(await page.locator('.share-dialog .share-link-section').count(), 0)
      assert.equal(await page.getByText('Publish to web').count(), 1)
      assert.equal(await page.getByText('Anyone with the link can view this note (read-only)').count(), 1)
    })
  })

  test('the link carries :3001 for a service on :8081, and the QR code holds the link', async () => {
    const proxied = 'http://localhost:8081'
    await inNotePage(publicNote({ shareToken: 'tok8081' }), {
      storage: { [StorageKeys.serverUrl]: proxied },
      // The page talks to ":8081"; the fake service answers there.
      setup: (ctx) =>
        ctx.route(`${proxied}/**`, async (route) => {
          const url = new URL(route.request().url())
          const response = await route.fetch({ url: bed.service.url + url.pathname + url.search })
          await route.fulfill({ response })
        }),
    }, async ({ page }) => {
      await openDialog(page)
      assert.equal(await linkField(page).inputValue(), 'http://localhost:3001/public/tok8081')
      await waitForQrOf(page, 'http://localhost:3001/public/tok8081')
    })
  })

  test('without :8081 the link is the address itself; a new link is drawn again', async () => {
    await inNotePage(publicNote({ shareToken: 'first-token' }), async ({ page }) => {
      await openDialog(page)
      const firstLink = `${bed.service.url}/public/first-token`
      assert.equal(await linkField(page).inputValue(), firstLink)
      await waitForQrOf(page, firstLink)
      // Off and on again: the service gives a new token, the dialog a new link and code.
      await sendsShare(page, mark(), () => switchOf(page).click())
      await sendsShare(page, mark(), () => switchOf(page).click())
      const secondLink = await linkField(page).inputValue()
      assert.notEqual(secondLink, firstLink)
      assert.match(secondLink, new RegExp(`^${bed.service.url}/public/[\\w-]+$`))
      await waitForQrOf(page, secondLink)
      // Closed and opened again: drawn on the new canvas.
      await page.locator('.share-overlay').click({ position: { x: 5, y: 5 } })
      await page.locator('.share-dialog').waitFor({ state: 'detached' })
      await openDialog(page)
      await waitForQrOf(page, secondLink)
    })
  })

  test('the QR library is loaded when the dialog first opens, not before', async () => {
    const assets = path.join(appDist(), 'assets')
    const chunk = readdirSync(assets).find((name) => name.endsWith('.js') && readFileSync(path.join(assets, name), 'utf8').includes('Invalid QR Code version'))
    assert.ok(chunk, 'a chunk of its own')
    const index = readFileSync(path.join(appDist(), 'index.html'), 'utf8')
    assert.ok(!index.includes(chunk), 'not preloaded by the page')
    const requested = []
    await inNotePage(publicNote(), {
      setup: (ctx) => ctx.on('request', (request) => requested.push(new URL(request.url()).pathname)),
    }, async ({ page }) => {
      const loaded = () => requested.includes(`/assets/${chunk}`)
      assert.ok(requested.some((name) => name.startsWith('/assets/NoteEditorPage-')), 'the page itself was loaded')
      assert.equal(loaded(), false)
      await openDialog(page)
      await waitForQrOf(page, await linkField(page).inputValue())
      assert.equal(loaded(), true)
    })
  })

  test('copying: "Copied!" for 2000 ms, the toast for 2500 ms, the link on the clipboard', async () => {
    await inNotePage(publicNote({ shareToken: 'copy-token' }), {
      setup: (ctx) => ctx.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: bed.appUrl }),
    }, async ({ page }) => {
      await openDialog(page)
      const copy = page.locator('.share-dialog .share-copy-button')
      assert.equal(await copy.getAttribute('title'), 'Copy link')
      await copy.click()
      await page.locator('.share-copy-toast', { hasText: 'Copied to clipboard' }).waitFor()
      assert.equal(await copy.getAttribute('title'), 'Copied!')
      assert.equal(await copy.locator('i.pi-check').count(), 1)
      assert.equal(await page.evaluate(() => navigator.clipboard.readText()), `${bed.service.url}/public/copy-token`)
      await page.clock.runFor(1990)
      assert.equal(await copy.getAttribute('title'), 'Copied!')
      assert.equal(await copy.locator('i.pi-check').count(), 1)
      await page.clock.runFor(20)
      assert.equal(await copy.getAttribute('title'), 'Copy link')
      assert.equal(await copy.locator('i.pi-copy').count(), 1)
      assert.equal(await page.locator('.share-copy-toast').count(), 1)
      await page.clock.runFor(470)
      assert.equal(await page.locator('.share-copy-toast.share-toast-leave-active').count(), 0)
      // The leave transition's frames and its end run on the page clock too.
      for (let tries = 0; tries < 50 && (await page.locator('.share-copy-toast').count()) > 0; tries += 1) await page.clock.runFor(50)
      assert.equal(await page.locator('.share-copy-toast').count(), 0)
    })
  })

  test('a refused copy selects the link instead; a click in the field selects it too', async () => {
    await inNotePage(publicNote({ shareToken: 'refused-token' }), {
      // Chromium itself refuses: the app's origin is denied clipboard writes in this context.
      // The session stays attached, since Chromium drops its permission settings on detach.
      setup: async (_context, page) => {
        const { targetInfo } = await (await page.context().newCDPSession(page)).send('Target.getTargetInfo')
        const browserSession = await bed.browser.newBrowserCDPSession()
        await browserSession.send('Browser.setPermission', {
          permission: { name: 'clipboard-write' },
          setting: 'denied',
          origin: bed.appUrl,
          browserContextId: targetInfo.browserContextId,
        })
      },
    }, async ({ page }) => {
      await openDialog(page)
      const selection = () =>
        page.evaluate(() => {
          const field = document.querySelector('.share-dialog .share-link-field')
          return { focused: document.activeElement === field, start: field.selectionStart, end: field.selectionEnd, length: field.value.length }
        })
      const copy = page.locator('.share-dialog .share-copy-button')
      await copy.click()
      await page.waitForFunction(() => document.activeElement?.classList.contains('share-link-field'))
      const refused = await selection()
      assert.deepEqual(refused, { focused: true, start: 0, end: refused.length, length: `${bed.service.url}/public/refused-token`.length })
      assert.equal(await copy.getAttribute('title'), 'Copy link')
      assert.equal(await page.locator('.share-copy-toast').count(), 0)
      // A click in the field, after the selection was lost, selects the whole link again.
      await page.locator('.share-dialog .share-title').click()
      await linkField(page).click()
      const clicked = await selection()
      assert.deepEqual({ start: clicked.start, end: clicked.end }, { start: 0, end: clicked.length })
    })
  })

  test('a 500 while publishing leaves the switch off and enabled, and no link', async () => {
    await inNotePage(privateNote(), async ({ page }) => {
      await openDialog(page)
      bed.service.when({ method: 'PATCH', path: SHARE_PATH, times: 1 }).fail(500, { error: 'Sharing is down' })
      assert.equal(await sendsShare(page, mark(), () => switchOf(page).click()), '{"is_public":true}')
      assert.equal(await switchOf(page).getAttribute('aria-checked'), 'false')
      assert.equal(await switchOf(page).isDisabled(), false)
      assert.equal(await page.locator('.share-dialog .share-link-section').count(), 0)
      assert.equal(await page.getByText('Sharing is down').count(), 0)
    })
  })

  test('while a request runs the switch and the password button are disabled', async () => {
    await inNotePage(publicNote(), async ({ page }) => {
      await openDialog(page)
      const held = bed.service.when({ method: 'PATCH', path: SHARE_PATH, times: 1 }).hang()
      holds.push(held)
      const since = mark()
      await page.locator('.share-dialog button[title="Update password"]').click()
      for (let tries = 0; tries < 200 && shares(since).length === 0; tries += 1) await new Promise((done) => setTimeout(done, 10))
      assert.equal(await switchOf(page).isDisabled(), true)
      assert.equal(await page.locator('.share-dialog button[title="Update password"]').isDisabled(), true)
      held.release()
      await page.waitForFunction(() => document.querySelector('.share-dialog .share-switch').getAttribute('aria-disabled') !== 'true')
      assert.equal(await page.locator('.share-dialog button[title="Update password"]').isDisabled(), false)
      assert.equal(shares(since)[0].body, '{"is_public":true}')
    })
  })
})
