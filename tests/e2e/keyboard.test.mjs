// The built app with the keyboard alone, against the fake service: a walk from the sign-in page
// to a new note typed and saved, the order of the note page's stops with the focus shown at each,
// and the dialogs keeping the focus while open and giving it back when they close.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { openApp, signInThroughStore, waitForPath } from './support/app.mjs'
import { settleAnimations } from '../support/animations.mjs'
import { seededAccount } from '../support/seededAccount.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { handedToSpeak } from './support/announcements.mjs'
import { openSettings, showTab } from './support/settingsApp.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

/** What has the focus: its part of the page, a short name, and whether the eye can see it there. */
async function focused(page) {
  // A control that fades in on focus is judged once it has.
  await settleAnimations(page)
  return page.evaluate(() => {
    const element = document.activeElement
    if (!element || element === document.body) return { part: 'none', name: '', shown: false }
    const part = element.closest('.ProseMirror')
      ? 'editor'
      : element.closest('aside')
        ? 'sidebar'
        : element.closest('.note-top-bar')
          ? 'top bar'
          : element.closest('.note-body')
            ? 'body'
            : element.closest('[role="dialog"]')
              ? 'dialog'
              : 'page'
    const name = (element.getAttribute('aria-label') || element.getAttribute('title') || element.textContent || element.placeholder || '')
      .trim()
      .replace(/\s+/g, ' ')
      .slice(0, 40)
    // A text field shows its caret; any other control needs a ring or a shadow of its own.
    const typesText = element.isContentEditable || element.matches('textarea, input:not([type="checkbox"], [type="radio"], [type="color"], [type="file"])')
    const style = getComputedStyle(element)
    const ring = (style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== 'none'
    const visible = element.checkVisibility({ opacityProperty: true, visibilityProperty: true })
    return { part, name, shown: visible && (typesText || ring) }
  })
}

/** Presses `key` (Tab) until the focused element matches `selector`; answers every stop on the way. */
async function tabTo(page, selector, limit = 60, key = 'Tab') {
  const stops = []
  for (let presses = 0; presses < limit; presses += 1) {
    await page.keyboard.press(key)
    stops.push(await focused(page))
    if (await page.evaluate((wanted) => document.activeElement?.matches(wanted), selector)) return stops
  }
  assert.fail(`Tab never reached ${selector}; it went ${stops.map((stop) => stop.name).join(' → ')}`)
}

const hidden = (stops) => stops.filter((stop) => !stop.shown).map((stop) => `${stop.part}: ${stop.name}`)
const focusIn = (page, selector) => page.evaluate((wanted) => Boolean(document.activeElement?.closest(wanted)), selector)
const isFocused = (page, selector) => page.evaluate((wanted) => Boolean(document.activeElement?.matches(wanted)), selector)
const editorFocused = (page) => page.waitForFunction(() => document.activeElement?.classList.contains('ProseMirror'))

/** Waits for saves of note `id` until the service holds `fields`. */
async function waitForSaved(id, fields) {
  let since = 0
  for (;;) {
    const stored = bed.service.data.notes.get(id)
    if (Object.entries(fields).every(([key, value]) => stored?.[key] === value)) return
    const save = await bed.service.waitForRequest({ method: 'PUT', path: `/api/notes/${id}` }, { since })
    since = bed.service.log.indexOf(save) + 1
  }
}

test('from the sign-in page to a new note typed and saved with Tab, Enter, Space and typing alone', async () => {
  const account = addAccount(bed.service)
  const { context, page } = await openApp(bed, '/login')
  try {
    const stops = await tabTo(page, '#email')
    await page.keyboard.type(account.email)
    stops.push(...(await tabTo(page, '#password', 1)))
    await page.keyboard.type(account.password)
    await page.keyboard.press('Enter')
    await waitForPath(page, '/')
    await page.locator('.notes-area .tree-row').first().waitFor()
    // Signed in, the focus is on the home page's heading; the sidebar lies before it.
    await page.waitForFunction(() => document.activeElement?.matches('.welcome-page h1'))

    const toNewNote = await tabTo(page, '.sidebar .action:nth-child(1)', 60, 'Shift+Tab')
    assert.equal(toNewNote.at(-1).name, 'New Note')
    stops.push(...toNewNote)
    const since = bed.service.log.length
    await page.keyboard.press('Space')
    const created = await bed.service.waitForRequest({ method: 'POST', path: '/api/notes' }, { since })
    await page.waitForFunction(() => location.pathname.startsWith('/notes/') && document.activeElement?.matches('textarea.note-title'))
    const id = decodeURIComponent(new URL(page.url()).pathname.split('/').at(-1))
    assert.equal(created.json.title, '')

    await page.keyboard.type('Keyboard plan')
    await page.keyboard.press('Tab')
    await editorFocused(page)
    await page.keyboard.type('typed by keyboard')
    await page.keyboard.press('Enter')
    await page.keyboard.type('and saved')
    await waitForSaved(id, { title: 'Keyboard plan', content: '<p>typed by keyboard</p><p>and saved</p>' })

    assert.deepEqual(hidden(stops), [], 'stops where the focus did not show')
  } finally {
    await context.close()
  }
})

test('on the note page Tab goes through the sidebar, the top bar and the title to the editor, Shift+Tab back to the tags, with the focus shown at each stop', async () => {
  const { account, note } = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/notes/${note.id}`)
    await page.locator('.note-tags .tag-chip').waitFor()
    await page.locator('.notes-area .tree-row').first().waitFor()
    // Opened, the notebook and the tag list show their rows to the keyboard too; the notes tree
    // is one stop, the item last focused in it.
    await page.locator('.notebook-row[aria-label="Projects"]').focus()
    await page.keyboard.press('Enter')
    await page.locator('.notebook-notes .note-row').waitFor()
    await page.locator('.tag-section-toggle').focus()
    await page.keyboard.press('Space')
    await page.locator('.tag-row').waitFor()
    // Tab starts again from the top of the page, as after a fresh load.
    await page.evaluate(() => {
      const start = document.createElement('span')
      start.tabIndex = -1
      document.body.prepend(start)
      start.focus()
    })

    const stops = await tabTo(page, '.ProseMirror', 80)
    const parts = stops.map((stop) => stop.part).filter((part, index, all) => part !== all[index - 1])
    assert.deepEqual(parts, ['sidebar', 'top bar', 'body', 'editor'])
    const names = (part) => stops.filter((stop) => stop.part === part).map((stop) => stop.name)
    for (const name of ['Velnor', 'Search (Ctrl+K)', 'New Note', 'Projects', 'Tags', 'Add tag', 'work', 'Edit tag', 'Delete tag', 'Account settings', 'Settings']) {
      assert.ok(names('sidebar').includes(name), `the sidebar stops hold "${name}": ${names('sidebar').join(', ')}`)
    }
    for (const name of ['Plan', 'Ideas', 'Trash', 'New note in notebook', 'Delete notebook']) {
      assert.ok(!names('sidebar').includes(name), `the tree's other items are no stops: ${names('sidebar').join(', ')}`)
    }
    assert.deepEqual(names('top bar'), ['Home', 'Toggle Markdown source', 'Toggle attachments panel', 'Pin', 'Share', 'Export', 'Delete'])
    // Tab in the title hands the caret to the editor, past the tags; Shift+Tab goes back to them.
    assert.deepEqual(names('body'), ['Title'])
    const back = []
    for (const _ of ['Add tag', 'Remove tag work']) {
      await page.keyboard.press('Shift+Tab')
      back.push(await focused(page))
    }
    assert.deepEqual(back.map((stop) => stop.name), ['Add tag', 'Remove tag work'])
    assert.deepEqual(hidden([...stops, ...back]), [], 'stops where the focus did not show')

    // The keys act on the rows they reach: Enter on a note row opens it, on a tag filters by it.
    await page.locator('.notebook-notes .note-row', { hasText: 'Ideas' }).focus()
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.querySelector('textarea.note-title')?.value === 'Ideas')
    await page.locator('.tag-row .tag-name').focus()
    await page.keyboard.press('Enter')
    await page.locator('.tag-filter-banner').waitFor()
  } finally {
    await context.close()
  }
})

test('on the home page the composer and the cards open with the keyboard', async () => {
  const { account } = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/`)
    await page.locator('.note-card', { hasText: 'Plan' }).waitFor()
    const stops = await tabTo(page, '.composer')
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.activeElement?.matches('.composer-input'))
    await page.keyboard.press('Tab')
    assert.ok(await isFocused(page, '.composer-close'), 'Tab goes from the text to " Close "')
    stops.push(await focused(page))
    await page.keyboard.press('Enter')
    await page.locator('.composer-closed').waitFor()

    stops.push(...(await tabTo(page, '.note-card')))
    assert.deepEqual(hidden(stops), [], 'stops where the focus did not show')
    const cardTitle = await page.evaluate(() => document.activeElement.querySelector('.note-card-title').textContent)
    await page.keyboard.press('Enter')
    await page.waitForFunction((title) => document.querySelector('textarea.note-title')?.value === title, cardTitle)
  } finally {
    await context.close()
  }
})

test('in the attachments panel Enter opens the file picker, and Tab shows a row\'s buttons', async () => {
  const { account, note } = seededAccount(bed.service)
  bed.service.data.addAttachment(note.id, { filename: 'notes.txt', mimeType: 'text/plain', bytes: 'plain words' })
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/notes/${note.id}`)
    await page.locator('.note-action[title="Toggle attachments panel"]').click()
    await page.locator('.attachment-name').waitFor()
    // Listening turns the browser's catching of file pickers on, a request that is not waited
    // for: asked for just before the key, it can arrive after the picker has opened uncaught.
    const chooser = page.waitForEvent('filechooser')
    const stops = await tabTo(page, '.upload-btn')
    await page.keyboard.press('Enter')
    const since = bed.service.log.length
    await (await chooser).setFiles({ name: 'picked.txt', mimeType: 'text/plain', buffer: Buffer.from('picked') })
    await bed.service.waitForRequest({ method: 'POST', path: `/api/notes/${note.id}/attachments` }, { since })

    stops.push(...(await tabTo(page, '.attachment-row .download-btn')))
    stops.push(...(await tabTo(page, '.attachment-row .delete-btn', 1)))
    assert.deepEqual(hidden(stops), [], 'stops where the focus did not show')
  } finally {
    await context.close()
  }
})

test('on a narrow window the closed drawer takes no focus; opened from the menu button it keeps the focus and gives it back', async () => {
  const { account } = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account), {
    contextOptions: { viewport: { width: 700, height: 900 } },
  })
  try {
    await page.goto(`${bed.appUrl}/`)
    await page.locator('.notes-area .tree-row').first().waitFor({ state: 'attached' })
    // The page's heading has the focus; before it come the top bar's two buttons, and then the
    // page's start: the closed drawer, which comes first in the page, takes no stop.
    await page.waitForFunction(() => document.activeElement?.matches('.welcome-page h1'))
    await page.keyboard.press('Shift+Tab')
    assert.equal((await focused(page)).name, 'Search')
    await page.keyboard.press('Shift+Tab')
    assert.deepEqual(await focused(page), { part: 'page', name: 'Menu', shown: true })
    await page.keyboard.press('Shift+Tab')
    assert.equal((await focused(page)).part, 'none')
    await page.keyboard.press('Tab')
    assert.equal((await focused(page)).name, 'Menu')

    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.activeElement?.closest('aside'))
    const stops = []
    for (let presses = 0; presses < 30; presses += 1) {
      await page.keyboard.press('Tab')
      stops.push(await focused(page))
    }
    assert.deepEqual([...new Set(stops.map((stop) => stop.part))], ['sidebar'])
    assert.deepEqual(hidden(stops), [], 'stops where the focus did not show')
    await tabTo(page, '.drawer-close')
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.activeElement?.matches('.narrow-btn[title="Menu"]'))
    await page.keyboard.press('Tab')
    assert.equal((await focused(page)).name, 'Search', 'the drawer, closed again, takes no focus')
  } finally {
    await context.close()
  }
})

const onNote = ({ note }) => `/notes/${note.id}`

/** Waits until the focus is on an element matching `selector` whose text holds `text`. */
const focusOn = (page, selector, text = '') =>
  page.waitForFunction(
    ([wanted, words]) => document.activeElement?.matches(wanted) && document.activeElement.textContent.includes(words),
    [selector, text],
  )

test('every page a route shows takes the focus on its heading or its first field: first start, sign-in, Settings, sign-out', async () => {
  const { account, note } = seededAccount(bed.service)
  const { context, page } = await openApp(bed, '/')
  try {
    await waitForPath(page, '/login')
    await focusOn(page, 'h1', 'Sign In')
    await page.getByLabel('Email').fill(account.email)
    await page.getByLabel('Password').fill(account.password)
    await page.getByRole('button', { name: 'Sign In' }).click()
    await waitForPath(page, '/')
    await focusOn(page, '.welcome-page h1', 'Velnor')

    await page.getByRole('button', { name: 'Settings', exact: true }).click()
    await focusOn(page, '.settings-page h1', 'Settings')
    await showTab(page, 'Danger Zone')
    await page.getByRole('button', { name: 'Sign Out' }).click()
    await waitForPath(page, '/login')
    await focusOn(page, 'h1', 'Sign In')

    // A first start signed in, on a note and on the quick note.
    await signInThroughStore(page, account)
    await page.goto(`${bed.appUrl}${onNote({ note })}`)
    await focusOn(page, '.note-page h1', note.title)
    await page.goto(`${bed.appUrl}/quick-note`)
    await focusOn(page, 'textarea.quick-note-input')
  } finally {
    await context.close()
  }
})

/**
 * Each dialog: the view it opens on (`path`, or the settings page), what the test adds first
 * (`seed`) and does there (`prepare`), the control that opens it, and how the keyboard closes it:
 * Escape, or Enter on the control `closer`.
 */
const DIALOGS = [
  { name: 'search', path: () => '/', opener: '.top-btn[title="Search (Ctrl+K)"]', dialog: '.search-dialog', closer: 'Escape' },
  { name: 'sharing', path: onNote, opener: '.note-action[title="Share"]', dialog: '.share-dialog', closer: '.share-close' },
  {
    name: 'delete confirmation',
    path: onNote,
    opener: '.note-action[title="Delete"]',
    dialog: '.p-confirmdialog',
    closer: '.p-confirmdialog-reject-button',
  },
  {
    name: 'tag creation',
    path: () => '/',
    prepare: (page) => page.locator('.tag-section-toggle').click(),
    opener: '.tag-section .tag-add-btn',
    dialog: '.p-dialog',
    closer: '.velnor-btn-text',
  },
  {
    name: 'attachment preview',
    path: onNote,
    seed: ({ note }) => bed.service.data.addAttachment(note.id, { filename: 'notes.txt', mimeType: 'text/plain', bytes: 'plain words' }),
    prepare: (page) => page.locator('.note-action[title="Toggle attachments panel"]').click(),
    opener: '.attachment-name',
    dialog: '.attachment-preview',
    closer: '.preview-header .note-action[title="Close"]',
  },
  {
    name: 'API key revocation',
    seed: ({ account }) => bed.service.data.addApiKey(account.user.id, { name: 'Editor plug-in' }),
    prepare: (page) => showTab(page, 'Plan'),
    opener: '.btn-key-revoke',
    dialog: '.revoke-dialog',
    closer: '.revoke-cancel',
  },
  { name: 'licences', opener: '.licenses-link', dialog: '.licenses-dialog', closer: 'Escape' },
]

for (const entry of DIALOGS) {
  test(`the ${entry.name} dialog takes the focus, keeps it on Tab and Shift+Tab, and gives it back when it closes`, async () => {
    const seeded = seededAccount(bed.service)
    entry.seed?.(seeded)
    const { context, page } = entry.path
      ? await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, seeded.account))
      : await openSettings(bed, seeded.account)
    try {
      if (entry.path) await page.goto(bed.appUrl + entry.path(seeded))
      await entry.prepare?.(page)
      // The note page's controls are in the page before the note has loaded, but hidden, and a
      // hidden control does not take the focus.
      const opener = page.locator(entry.opener).first()
      await opener.waitFor()
      await opener.focus()
      await page.keyboard.press('Enter')
      await page.locator(entry.dialog).waitFor()
      await page.waitForFunction((wanted) => Boolean(document.activeElement?.closest(wanted)), entry.dialog)
      const stops = []
      for (const key of [...Array(8).fill('Tab'), ...Array(8).fill('Shift+Tab')]) {
        await page.keyboard.press(key)
        assert.ok(await focusIn(page, entry.dialog), `after ${key} the focus is still in the dialog`)
        stops.push(await focused(page))
      }
      assert.deepEqual(hidden(stops), [], 'stops where the focus did not show')
      if (entry.closer === 'Escape') {
        await page.keyboard.press('Escape')
      } else {
        await tabTo(page, entry.closer)
        await page.keyboard.press('Enter')
      }
      await page.locator(entry.dialog).waitFor({ state: 'detached' })
      await page.waitForFunction((wanted) => document.activeElement?.matches(wanted), entry.opener)
    } finally {
      await context.close()
    }
  })
}

test('Escape closes the sharing dialog from its switch or its Close button, and the export menu from its button or an item, and the focus goes back to the opener', async () => {
  const seeded = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, seeded.account))
  try {
    await page.goto(bed.appUrl + onNote(seeded))
    const cases = [
      { opener: '.note-action[title="Share"]', popup: '.share-dialog', inside: '.share-switch' },
      { opener: '.note-action[title="Share"]', popup: '.share-dialog', inside: '.share-close' },
      { opener: '.note-action[title="Export"]', popup: '.export-menu', inside: null },
      { opener: '.note-action[title="Export"]', popup: '.export-menu', inside: '.export-item' },
    ]
    for (const { opener, popup, inside } of cases) {
      const label = `${popup} with the focus on ${inside ?? opener}`
      await page.locator(opener).waitFor()
      await page.locator(opener).focus()
      await page.keyboard.press('Enter')
      await page.locator(popup).waitFor()
      if (inside) await page.locator(inside).first().focus()
      await page.keyboard.press('Escape')
      await page.locator(popup).waitFor({ state: 'detached' })
      assert.ok(await isFocused(page, opener), `${label}: the focus is back on the opener`)
    }
  } finally {
    await context.close()
  }
})

/** The focused element's attributes that say what it is, and its text. */
const focusedControl = (page) =>
  page.evaluate(() => {
    const element = document.activeElement
    return {
      role: element?.getAttribute('role') ?? element?.tagName.toLowerCase(),
      name: element?.getAttribute('aria-label') || element?.textContent.trim(),
    }
  })

test('the Export menu is a menu button: Enter, Space or Down open it on its first item, Up and Down go round the items, Escape closes it back to Export, Tab closes it and goes on', async () => {
  const seeded = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, seeded.account))
  try {
    await page.goto(bed.appUrl + onNote(seeded))
    const exportButton = page.locator('.note-action[title="Export"]')
    await exportButton.waitFor()
    const states = () => exportButton.evaluate((button) => ['aria-haspopup', 'aria-expanded', 'aria-pressed'].map((name) => button.getAttribute(name)))
    assert.deepEqual(await states(), ['menu', 'false', null])
    const EXPORT = { role: 'button', name: 'Export' }
    const MARKDOWN = { role: 'menuitem', name: 'Markdown (.md)' }
    const HTML = { role: 'menuitem', name: 'HTML (.html)' }
    const PDF = { role: 'menuitem', name: 'PDF (.pdf)' }

    for (const opening of ['Enter', ' ', 'ArrowDown']) {
      await exportButton.focus()
      await page.keyboard.press(opening)
      await page.locator('.export-menu[role="menu"]').waitFor()
      assert.deepEqual(await focusedControl(page), MARKDOWN, `${opening} puts the focus on the first item`)
      assert.deepEqual(await states(), ['menu', 'true', null])
      const stops = []
      for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'ArrowUp', 'End', 'Home']) {
        await page.keyboard.press(key)
        stops.push((await focusedControl(page)).name)
      }
      assert.deepEqual(stops, [HTML.name, PDF.name, MARKDOWN.name, PDF.name, PDF.name, MARKDOWN.name])
      await page.keyboard.press('Escape')
      await page.locator('.export-menu').waitFor({ state: 'detached' })
      assert.deepEqual(await focusedControl(page), EXPORT)
      assert.deepEqual(await states(), ['menu', 'false', null])
    }

    await page.keyboard.press('ArrowUp')
    assert.deepEqual(await focusedControl(page), PDF, 'Up opens the menu on its last item')
    await page.keyboard.press('Tab')
    await page.locator('.export-menu').waitFor({ state: 'detached' })
    assert.deepEqual(await focusedControl(page), { role: 'button', name: 'Delete' }, 'Tab goes on past the menu')
    await page.keyboard.press('Shift+Tab')
    assert.deepEqual(await focusedControl(page), EXPORT)
    await page.keyboard.press('Enter')
    await page.locator('.export-menu').waitFor()
    await page.keyboard.press('Shift+Tab')
    await page.locator('.export-menu').waitFor({ state: 'detached' })
    assert.deepEqual(await focusedControl(page), { role: 'button', name: 'Share' }, 'Shift+Tab goes back past the menu button')

    // Pressed again, the button closes its menu and keeps the focus.
    await exportButton.click()
    await page.locator('.export-menu').waitFor()
    await exportButton.click()
    await page.locator('.export-menu').waitFor({ state: 'detached' })
    assert.deepEqual(await focusedControl(page), EXPORT)
  } finally {
    await context.close()
  }
})

/**
 * Where the focus is after a dialog or popup has done its work: `act` opens it and answers it;
 * the focus must be on `focus` (a role and name), never on the page's body.
 */
const AFTER_POPUPS = [
  {
    name: 'an export saved through the save dialog',
    path: onNote,
    async act(page) {
      await page.evaluate(() => window.__bridge.dialogs.push('/home/user/Plan.md'))
      await page.locator('.note-action[title="Export"]').focus()
      await page.keyboard.press('Enter')
      await page.keyboard.press('Enter')
      await page.locator('.export-toast').waitFor()
    },
    focus: { role: 'button', name: 'Export' },
  },
  {
    name: 'an export cancelled in the save dialog',
    path: onNote,
    async act(page) {
      await page.evaluate(() => window.__bridge.dialogs.push(null))
      await page.locator('.note-action[title="Export"]').focus()
      await page.keyboard.press('Enter')
      await page.keyboard.press('ArrowDown')
      await page.keyboard.press(' ')
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:dialog|save'))
    },
    focus: { role: 'button', name: 'Export' },
  },
  {
    name: '"Publish to web" pressed with Space, while its request runs and after',
    path: onNote,
    async act(page, held) {
      await page.locator('.note-action[title="Share"]').focus()
      await page.keyboard.press('Enter')
      await page.locator('.share-switch').focus()
      held.push(bed.service.when({ method: 'PATCH', path: /\/share$/, times: 1 }).hang())
      await page.keyboard.press(' ')
      await page.locator('.share-switch[aria-disabled="true"]').waitFor()
      assert.deepEqual(await focusedControl(page), { role: 'checkbox', name: 'Publish to web' }, 'while busy')
      // Busy, a second press sends nothing more.
      await page.keyboard.press(' ')
      held.pop().release()
      await page.locator('.share-switch[aria-checked="true"]:not([aria-disabled])').waitFor()
    },
    focus: { role: 'checkbox', name: 'Publish to web' },
  },
  {
    name: 'a backup export cancelled in the save dialog in Settings',
    async act(page) {
      await showTab(page, 'Plan & Data')
      await page.evaluate(() => window.__bridge.dialogs.push(null))
      await page.getByRole('button', { name: 'Export All Notes' }).focus()
      await page.keyboard.press('Enter')
      await page.waitForFunction(() => window.__bridge.calls.some((call) => call.key === 'plugin:dialog|save'))
      await page.locator('.backup-actions button:not([aria-disabled])').first().waitFor()
    },
    focus: { role: 'button', name: 'Export All Notes' },
  },
  {
    name: 'an API key revoked through its dialog in Settings, whose row goes',
    seed: ({ account }) => bed.service.data.addApiKey(account.user.id, { name: 'Editor plug-in' }),
    async act(page) {
      await showTab(page, 'Plan')
      await page.locator('.btn-key-revoke').focus()
      await page.keyboard.press('Enter')
      await page.locator('.revoke-confirm').focus()
      await page.keyboard.press('Enter')
      await page.locator('.revoke-dialog').waitFor({ state: 'detached' })
      await page.getByText('No API keys yet.').waitFor()
    },
    focus: { role: 'status', name: 'API key "Editor plug-in" revoked' },
  },
]

for (const entry of AFTER_POPUPS) {
  test(`after ${entry.name} the focus is on "${entry.focus.name}"`, async () => {
    const seeded = seededAccount(bed.service)
    entry.seed?.(seeded)
    const { context, page } = entry.path
      ? await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, seeded.account))
      : await openSettings(bed, seeded.account)
    const held = []
    try {
      if (entry.path) {
        await page.goto(bed.appUrl + entry.path(seeded))
        await page.locator('.note-editor .ProseMirror').waitFor()
      }
      await entry.act(page, held)
      const { role, name } = await focusedControl(page)
      assert.deepEqual({ role, name: name.replace(/\s+/g, ' ') }, entry.focus)
    } finally {
      for (const hold of held) hold.release()
      await context.close()
    }
  })
}

test('in the Markdown view Tab and Enter in the title go to the Markdown text area, named as the note content; each view is said as it comes', async () => {
  const { account, note } = seededAccount(bed.service)
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  try {
    await page.goto(`${bed.appUrl}/notes/${note.id}`)
    await page.locator('.ProseMirror').waitFor()
    await page.getByRole('button', { name: 'Toggle Markdown source' }).click()
    await page.locator('textarea.markdown-source').waitFor()
    for (const key of ['Tab', 'Enter']) {
      await page.locator('textarea.note-title').focus()
      await page.keyboard.press(key)
      assert.ok(await isFocused(page, 'textarea.markdown-source'), `${key} in the title reaches the Markdown text`)
    }
    assert.equal(await page.locator('textarea.markdown-source').getAttribute('aria-label'), 'Note content, Markdown')
    await page.getByRole('button', { name: 'Toggle Markdown source' }).click()
    await page.locator('.ProseMirror').waitFor()
    const views = (await handedToSpeak(page)).filter((args) => args.text.endsWith(' shown'))
    assert.deepEqual(views, [
      { text: 'Markdown source shown', urgency: 'polite' },
      { text: 'Rich text shown', urgency: 'polite' },
    ])
  } finally {
    await context.close()
  }
})

test('moving between sign-in, the reset link and back puts the focus on the new view\'s heading, never on the page', async () => {
  const { context, page } = await openApp(bed, '/login')
  try {
    const focusedHeading = () => page.evaluate(() => (document.activeElement?.matches('h1') ? document.activeElement.textContent.trim() : document.activeElement?.tagName))
    await page.getByRole('link', { name: 'Forgot password?' }).press('Enter')
    await page.waitForFunction(() => document.activeElement?.matches('h1'))
    assert.equal(await focusedHeading(), 'Forgot Password')
    await page.getByRole('link', { name: 'Back to Sign In' }).press('Enter')
    await page.waitForFunction(() => document.activeElement?.matches('h1') && !document.activeElement.textContent.includes('Forgot'))
    assert.notEqual(await focusedHeading(), 'BODY')
  } finally {
    await context.close()
  }
})
