// The search dialog in the built app against the fake service: the pause before a search, the
// query sent, opening a result, late replies, failures and untrusted content.
import assert from 'node:assert/strict'
import { afterEach, describe, test } from 'node:test'
import { waitForPath } from './support/app.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()
// A held reply left by a failed test would keep the service from closing.
const holds = []
const hold = () => {
  const held = bed.service.when({ method: 'GET', path: '/api/notes', times: 1 }).hang()
  holds.push(held)
  return held
}
afterEach(() => {
  for (const held of holds.splice(0)) held.release()
  bed.service.switches.clear()
})

const mark = () => bed.service.log.length
const searches = (since) =>
  bed.service.log.slice(since).filter((entry) => entry.method === 'GET' && entry.path === '/api/notes' && entry.query.search !== undefined)

/** A signed-in page with the notes `build(data, userId)` makes, its clock stopped. */
async function searchPage(build = () => ({})) {
  const account = addAccount(bed.service)
  const made = build(bed.service.data, account.user.id) ?? {}
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, sessionStorageFor(bed.service, account))
  await page.clock.install()
  await page.clock.pauseAt(new Date(Date.now() + 1000))
  await page.goto(bed.appUrl + '/')
  await page.locator('.velnor-layout .notes-area').waitFor()
  await page.waitForFunction(() => !document.querySelector('.notes-area .tree-loading'))
  return { made, context, page }
}

const field = (page) => page.locator('.search-dialog .search-field')
const rowTitles = (page) => page.locator('.search-result .search-result-title').allTextContents()

async function openSearch(page) {
  await page.keyboard.press('Control+k')
  await page.waitForFunction(() => document.activeElement?.classList.contains('search-field'))
}

async function waitForSearches(since, count) {
  for (let tries = 0; tries < 200 && searches(since).length < count; tries += 1) await new Promise((done) => setTimeout(done, 10))
  assert.equal(searches(since).length, count, 'searches sent')
}

/** Types "alpha" and lets its search go out with the reply held; `release` lets it land. */
async function heldAlphaSearch(page) {
  const held = hold()
  const since = mark()
  await page.keyboard.type('alpha')
  await page.clock.runFor(200)
  await waitForSearches(since, 1)
  const release = async () => {
    const alphaReply = page.waitForResponse((response) => response.url().includes('search=alpha'))
    held.release()
    await alphaReply
    // The reply's handling and the render it causes, under the stopped clock.
    await page.clock.runFor(50)
    await new Promise((done) => setTimeout(done, 100))
    await page.evaluate(() => Promise.resolve())
  }
  return { since, release }
}

describe('search dialog', () => {
  test('quick typing sends one search after the pause, with the trimmed query', async () => {
    const { context, page } = await searchPage((data, userId) => {
      data.makeNote(userId, { title: 'Plan a b', content: '<p>x</p>' })
    })
    try {
      await openSearch(page)
      const since = mark()
      for (const key of ['a', ' ', 'b', ' ']) {
        await page.keyboard.type(key)
        await page.clock.runFor(150)
      }
      assert.equal(searches(since).length, 0)
      await page.clock.runFor(200)
      await waitForSearches(since, 1)
      assert.match(searches(since)[0].url, /[?&]search=a\+b(&|$)/)
      assert.equal(searches(since)[0].query.all, 'true')
      await page.locator('.search-result').first().waitFor()
      assert.deepEqual(await rowTitles(page), ['Plan a b'])
      // Deleting the query shows the hint and sends nothing more.
      await field(page).fill('')
      await page.clock.runFor(1000)
      await page.getByText('Type to search across titles and content').waitFor()
      assert.equal(searches(since).length, 1)
    } finally {
      await context.close()
    }
  })

  test('Down, Up and Enter open the chosen note', async () => {
    const { context, page, made } = await searchPage((data, userId) => ({
      first: data.makeNote(userId, { title: 'Road one' }),
      second: data.makeNote(userId, { title: 'Road two' }),
    }))
    try {
      await openSearch(page)
      await page.keyboard.type('road')
      await page.clock.runFor(200)
      await page.locator('.search-result').nth(1).waitFor()
      const selectedId = () => page.locator('.search-result.selected').getAttribute('data-note-id')
      const firstId = await selectedId()
      await page.keyboard.press('ArrowUp')
      const lastId = await selectedId()
      assert.notEqual(lastId, firstId)
      await page.keyboard.press('ArrowDown')
      assert.equal(await selectedId(), firstId)
      await page.keyboard.press('ArrowUp')
      await page.keyboard.press('Enter')
      await waitForPath(page, `/notes/${lastId}`)
      assert.ok([made.first.id, made.second.id].includes(lastId))
      assert.equal(await page.locator('.search-overlay').count(), 0)
      await openSearch(page)
      assert.equal(await field(page).inputValue(), '')
      await page.getByText('Type to search across titles and content').waitFor()
    } finally {
      await context.close()
    }
  })

  test('Down and Up put the focus on the result itself, typing there goes on in the field, and the opened note has the focus in its title', async () => {
    const { context, page, made } = await searchPage((data, userId) => ({
      first: data.makeNote(userId, { title: 'Road one', content: '<p>a road by the sea</p>' }),
      second: data.makeNote(userId, { title: 'Road two' }),
    }))
    try {
      await openSearch(page)
      await page.keyboard.type('road')
      await page.clock.runFor(200)
      await page.locator('.search-result').nth(1).waitFor()
      const focusedOption = () =>
        page.evaluate(() => {
          const element = document.activeElement
          return element?.getAttribute('role') === 'option' ? { id: element.dataset.noteId, selected: element.getAttribute('aria-selected') } : null
        })
      await page.keyboard.press('ArrowDown')
      const option = await focusedOption()
      assert.equal(option?.selected, 'true', 'the focused option is the selected one')
      assert.equal(option.id, await page.locator('.search-result.selected').getAttribute('data-note-id'))
      await page.keyboard.press('ArrowUp')
      assert.notEqual((await focusedOption())?.id, option.id)
      // A letter typed on a result goes into the field, at its end.
      await page.keyboard.type('s')
      assert.equal(await page.evaluate(() => document.activeElement?.classList.contains('search-field')), true)
      assert.equal(await field(page).inputValue(), 'roads')
      await page.keyboard.press('Backspace')
      await page.clock.runFor(200)
      await page.locator('.search-result').nth(1).waitFor()
      await page.keyboard.press('ArrowDown')
      const chosen = (await focusedOption()).id
      await page.keyboard.press('Enter')
      await waitForPath(page, `/notes/${chosen}`)
      await page.clock.runFor(100)
      const title = chosen === made.first.id ? 'Road one' : 'Road two'
      await page.waitForFunction((wanted) => document.activeElement?.matches('textarea.note-title') && document.activeElement.value === wanted, title)
    } finally {
      await context.close()
    }
  })

  test('a late reply to an earlier query does not replace the latest one', async () => {
    const { context, page } = await searchPage((data, userId) => {
      data.makeNote(userId, { title: 'alpha note' })
      data.makeNote(userId, { title: 'beta note' })
    })
    try {
      await openSearch(page)
      const { since, release } = await heldAlphaSearch(page)
      await field(page).fill('beta')
      await page.clock.runFor(200)
      await waitForSearches(since, 2)
      await page.locator('.search-result').first().waitFor()
      assert.deepEqual(await rowTitles(page), ['beta note'])
      await release()
      assert.deepEqual(await rowTitles(page), ['beta note'])
    } finally {
      await context.close()
    }
  })

  test('a reply that arrives after closing leaves the reopened dialog empty', async () => {
    const { context, page } = await searchPage((data, userId) => {
      data.makeNote(userId, { title: 'alpha note' })
    })
    try {
      await openSearch(page)
      const { release } = await heldAlphaSearch(page)
      await page.keyboard.press('Escape')
      await page.locator('.search-overlay').waitFor({ state: 'detached' })
      await openSearch(page)
      await release()
      assert.equal(await field(page).inputValue(), '')
      assert.equal(await page.locator('.search-result').count(), 0)
      await page.getByText('Type to search across titles and content').waitFor()
    } finally {
      await context.close()
    }
  })

  test('closing stops a search that has not been sent yet', async () => {
    const { context, page } = await searchPage()
    try {
      await openSearch(page)
      const since = mark()
      await page.keyboard.type('alpha')
      await page.keyboard.press('Escape')
      await page.clock.runFor(1000)
      assert.equal(searches(since).length, 0)
    } finally {
      await context.close()
    }
  })

  test('a failed search shows the service\'s text', async () => {
    const { context, page } = await searchPage()
    try {
      await openSearch(page)
      bed.service.when({ method: 'GET', path: '/api/notes', times: 1 }).fail(500, { error: 'Search index is rebuilding' })
      await page.keyboard.type('alpha')
      await page.clock.runFor(200)
      await page.locator('.search-failure', { hasText: 'Search index is rebuilding' }).waitFor()
      assert.equal(await page.getByText('No results found').count(), 0)
    } finally {
      await context.close()
    }
  })

  test('titles, snippets and notebook names are shown as text', async () => {
    const hostile = '<img src=x onerror="window.flagged=1">'
    const { context, page } = await searchPage((data, userId) => {
      const folder = data.makeNote(userId, { type: 'folder', title: hostile })
      data.makeNote(userId, { title: `trap ${hostile}`, parent_id: folder.id, content: '<p>trap</p> <img src=x onerror="window.flagged=1"' })
    })
    try {
      await openSearch(page)
      await page.keyboard.type('trap')
      await page.clock.runFor(200)
      await page.locator('.search-result').first().waitFor()
      assert.equal(await page.locator('.search-result-title').textContent(), `trap ${hostile}`)
      assert.equal(await page.locator('.search-result-snippet').textContent(), 'trap <img src=x onerror="window.flagged=1"')
      assert.equal(await page.locator('.search-result-folder').textContent(), hostile)
      assert.equal(await page.locator('.search-dialog img').count(), 0)
      assert.equal(await page.evaluate(() => window.flagged), undefined)
    } finally {
      await context.close()
    }
  })
})
