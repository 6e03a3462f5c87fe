// The public note page in the built app against the fake service, without a session: its faces,
// the one request it sends, and a shared note's content cleaned before it is shown.
import assert from 'node:assert/strict'
import { test } from 'node:test'
import { openApp } from './support/app.mjs'
import { addAccount } from '../support/accounts.mjs'
import { withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const TIME_ZONE = 'America/New_York'

const bed = sharedTestBed()

const since = () => bed.service.log.length
const requestsSince = (mark) => bed.service.log.slice(mark).filter((entry) => entry.method !== 'OPTIONS')

/** A note of a new account, shared with `fields`. */
function shared(fields) {
  const { user } = addAccount(bed.service)
  return bed.service.data.addShared(user.id, fields)
}

const openPublic = (path) => openApp(bed, path, {}, { timezoneId: TIME_ZONE })

const UNAVAILABLE = 'This note is not available or has been made private.'

test('a shared note shows the brand, its title, the time of its last change and its content', async () => {
  const note = shared({ title: 'Shared plan', content: '<h2>Steps</h2><p>One <a href="https://example.com/">link</a></p>', updatedAt: '2025-03-05T14:07:00Z' })
  const hold = bed.service.when({ method: 'GET', path: `/api/public/notes/${note.share_token}` }).hang()
  const { context, page } = await openPublic(`/public/${note.share_token}`)
  try {
    await page.locator('.public-loading').waitFor()
    hold.release()
    await page.locator('.public-page').waitFor()
    assert.equal(await page.locator('.public-brand .brand-text').textContent(), 'Velnor')
    assert.equal(await page.locator('.public-brand .public-badge').textContent(), 'Public')
    assert.equal(await page.locator('.public-title').textContent(), 'Shared plan')
    assert.equal(await page.locator('.public-meta').textContent(), ' Mar 5, 2025, 09:07 AM')
    assert.equal(await page.locator('.public-meta .pi-clock').count(), 1)
    assert.equal(await page.locator('.public-content h2').textContent(), 'Steps')
    assert.equal(await page.locator('.public-content a').getAttribute('href'), 'https://example.com/')
    assert.equal(await page.locator('.public-loading, .public-error').count(), 0)
  } finally {
    hold.release()
    await context.close()
  }
})

test('a token that names no share shows the unavailable face', async () => {
  const { context, page } = await openPublic('/public/no-such-share')
  try {
    const face = page.locator('.public-error')
    await face.waitFor()
    assert.equal((await face.textContent()).trim(), UNAVAILABLE)
    assert.equal(await face.locator('.pi-lock').count(), 1)
  } finally {
    await context.close()
  }
})

test('a shared note without a title reads "Untitled"', async () => {
  const note = shared({ title: '', content: '<p>body</p>' })
  const { context, page } = await openPublic(`/public/${note.share_token}`)
  try {
    await page.locator('.public-page').waitFor()
    assert.equal(await page.locator('.public-title').textContent(), 'Untitled')
  } finally {
    await context.close()
  }
})

test('a token that looks like a path is sent as one segment, in one request', async () => {
  const mark = since()
  const { context, page } = await openPublic('/public/..%2Fnotes%2Fabc')
  try {
    await page.locator('.public-error').waitFor()
    const sent = requestsSince(mark)
    assert.deepEqual(
      sent.map((entry) => entry.path),
      ['/api/public/notes/..%2Fnotes%2Fabc'],
    )
    assert.equal(sent[0].headers.authorization, undefined)

    // A token of dots would name another path once the address is resolved: nothing is sent.
    const note = shared({ title: 'Shown first', content: '<p>body</p>' })
    await withStores(page, ({ router }, token) => router.push(`/public/${token}`), note.share_token)
    await page.locator('.public-page').waitFor()
    const later = since()
    await withStores(page, ({ router }) => router.push({ name: 'public-note', params: { token: '..' } }))
    await page.locator('.public-error').waitFor()
    assert.deepEqual(requestsSince(later), [])
  } finally {
    await context.close()
  }
})

test('untrusted content loses its active and form elements and keeps its text', async () => {
  const content = [
    '<p>before script<script>window.__pwned = "script"</script> after script</p>',
    '<p>an image <img src="x" onerror="window.__pwned = \'img\'"> after the image</p>',
    '<iframe src="javascript:window.parent.__pwned = \'iframe\'"></iframe>',
    '<style>body { display: none }</style>',
    '<form action="javascript:window.__pwned = \'form\'"><input name="q" value="typed"><button>Send</button>text in a form</form>',
    '<svg onload="window.__pwned = \'svg\'"><circle r="4"></circle></svg>',
    '<p><a href="javascript:window.__pwned = \'link\'">a link</a> after the link</p>',
    '<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><label><input type="checkbox" checked><span></span></label><div><p>Task one</p></div></li></ul>',
  ].join('')
  const note = shared({ title: 'Untrusted', content })
  const { context, page } = await openPublic(`/public/${note.share_token}`)
  try {
    const shown = page.locator('.public-content')
    await shown.waitFor()
    await page.waitForFunction(() => document.querySelector('.public-content img')?.complete)
    await page.locator('.public-content a').click()
    const found = await shown.evaluate((root) => {
      const all = [...root.querySelectorAll('*')]
      return {
        forbidden: all.filter((element) => /^(script|iframe|style|form|input|button|textarea|select|option|object|embed)$/i.test(element.tagName)).length,
        handlers: all.flatMap((element) => [...element.attributes].map((attribute) => attribute.name)).filter((name) => name.startsWith('on')),
        scriptUrls: all.flatMap((element) => [...element.attributes].map((attribute) => attribute.value)).filter((value) => /^\s*javascript:/i.test(value)),
        kept: ['img', 'svg', 'a', 'ul li'].map((selector) => root.querySelectorAll(selector).length),
        text: root.textContent,
      }
    })
    assert.equal(found.forbidden, 0)
    assert.deepEqual(found.handlers, [])
    assert.deepEqual(found.scriptUrls, [])
    assert.deepEqual(found.kept, [1, 1, 1, 1])
    for (const text of ['before script', ' after script', 'an image ', ' after the image', 'text in a form', 'a link', ' after the link', 'Task one']) {
      assert.ok(found.text.includes(text), `"${text}" is kept`)
    }
    assert.equal(await page.evaluate(() => window.__pwned), undefined)
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).display), 'block')
  } finally {
    await context.close()
  }
})

test('moving to another share shows that note alone, cleaned again', async () => {
  // Long enough that it is still being filled in when the next note arrives.
  const first = shared({ title: 'First', content: '<p>first body</p>'.repeat(5000) })
  const second = shared({ title: 'Second', content: '<p>second body<img src="x" onerror="window.__pwned = 1"></p>' })
  const { context, page } = await openPublic(`/public/${first.share_token}`)
  try {
    await page.getByText('first body').first().waitFor()
    await withStores(page, ({ router }, token) => router.push(`/public/${token}`), second.share_token)
    await page.getByText('second body').waitFor()
    // A few tasks later, when a batch of the first note would have come.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)))
    assert.equal(await page.locator('.public-title').textContent(), 'Second')
    assert.equal(await page.locator('.public-content').evaluate((root) => root.children.length), 1)
    assert.equal(await page.locator('.public-content img').getAttribute('onerror'), null)
  } finally {
    await context.close()
  }
})

test('a long note shows all of its content in order, every part of it cleaned', async () => {
  const paragraphs = Array.from({ length: 1500 }, (_, i) => `<p onclick="window.__pwned = ${i}">Paragraph ${i}<img src="x" onerror="window.__pwned = 'img ${i}'"></p>`)
  const note = shared({ title: 'Long', content: `<h1>Start</h1>${paragraphs.join('')}<iframe></iframe><p>The end</p>` })
  const { context, page } = await openPublic(`/public/${note.share_token}`)
  try {
    await page.waitForFunction(() => document.querySelector('.public-content')?.lastElementChild?.textContent === 'The end')
    const found = await page.locator('.public-content').evaluate((root) => ({
      blocks: [...root.children].map((element) => element.textContent),
      handlers: root.querySelectorAll('[onclick], [onerror]').length,
      frames: root.querySelectorAll('iframe').length,
    }))
    assert.deepEqual(found.blocks, ['Start', ...paragraphs.map((_, i) => `Paragraph ${i}`), 'The end'])
    assert.equal(found.handlers, 0)
    assert.equal(found.frames, 0)
    assert.equal(await page.evaluate(() => window.__pwned), undefined)
  } finally {
    await context.close()
  }
})

// Long notes are shown from their start before the whole is parsed: whatever the start holds, the
// page ends with the content of the whole markup, each part of it once.
for (const { name, content } of [
  { name: 'many short blocks', content: Array.from({ length: 6000 }, (_, i) => `<p>Block ${i}</p>`).join('') },
  {
    name: 'text moved out of an open table past the end of the start',
    content: `<p>intro</p><table>${'x'.repeat(40000)}<tr><td>cell</td></tr></table>${'<p>after</p>'.repeat(3000)}`,
  },
  { name: 'one block longer than the start', content: `<p>${'y'.repeat(70000)}</p><p>end</p>` },
]) {
  test(`a long note of ${name} ends whole, each part once`, async () => {
    const note = shared({ title: 'Long', content })
    const { context, page } = await openPublic(`/public/${note.share_token}`)
    try {
      const found = await page.waitForFunction(
        (markup) => {
          const summary = (nodes) => JSON.stringify([...nodes].map((node) => `${node.nodeName}:${node.textContent}`))
          const box = document.querySelector('.public-content')
          return box && summary(box.childNodes) === summary(new DOMParser().parseFromString(markup, 'text/html').body.childNodes)
        },
        content,
        { timeout: 30000 },
      )
      assert.ok(await found.jsonValue())
    } finally {
      await context.close()
    }
  })
}
