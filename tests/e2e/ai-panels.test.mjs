// The assistant's panels in the built app against the fake service: the consent gate, the reply
// as it streams, citations, deletions that ask first, the approval box, the notes reload after
// an agent run, a session's steps, and AI text that never becomes markup of its own.
import assert from 'node:assert/strict'
import { describe, test } from 'node:test'
import { StorageKeys } from '../../frontend/core/storage.js'
import { aiAccount } from '../fake-notes-service/ai-data.mjs'
import { addAccount, sessionStorageFor } from '../support/accounts.mjs'
import { preparedPage } from './support/session.mjs'
import { readStorage, withStores } from '../support/stores.mjs'
import { sharedTestBed } from './support/setup.mjs'

const bed = sharedTestBed()

const since = () => bed.service.log.length

/** The app signed in as `account` with the assistant open; `consented` skips the dialog. */
async function openAssistant(account, { consented = true, storage = {} } = {}) {
  const extra = consented ? { [StorageKeys.aiConsentPrefix + account.user.id]: 'true' } : {}
  const { context, page } = await preparedPage(bed.browser, bed.appUrl, { ...sessionStorageFor(bed.service, account), ...extra, ...storage })
  await page.goto(bed.appUrl + '/')
  await page.waitForFunction(() => document.querySelector('.velnor-layout'))
  await page.keyboard.press('Control+j')
  await page.locator('.ai-assistant').waitFor()
  return { context, page, ai: aiAccount(bed.service.data, account.user.id) }
}

async function askInPanel(page, text) {
  await page.getByPlaceholder('Ask about your notes…').fill(text)
  await page.getByPlaceholder('Ask about your notes…').press('Control+Enter')
}

async function runInPanel(page, text) {
  await page.getByRole('tab', { name: 'Agent' }).click()
  await page.getByPlaceholder('Tell the agent what to do…').fill(text)
  await page.getByPlaceholder('Tell the agent what to do…').press('Control+Enter')
}

describe('chat panel', () => {
  test('consent: nothing is sent before "Continue", which sends the question and remembers the account', async () => {
    const account = addAccount(bed.service)
    const { context, page } = await openAssistant(account, { consented: false })
    try {
      const mark = since()
      await askInPanel(page, 'hello')
      const dialog = page.getByRole('dialog', { name: 'Before you use Ask Velnor' })
      await dialog.waitFor()
      assert.match(await dialog.textContent(), /Ask Velnor sends relevant excerpts from your notes to DeepSeek/)
      assert.equal(await dialog.getByRole('button', { name: /close/i }).count(), 0)
      await page.keyboard.press('Escape')
      await page.mouse.click(5, 5)
      assert.equal(await dialog.isVisible(), true)

      await dialog.getByRole('button', { name: 'Not now' }).click()
      await dialog.waitFor({ state: 'hidden' })
      assert.equal(await page.getByPlaceholder('Ask about your notes…').inputValue(), 'hello')
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/chat' }).length, 0)

      await page.getByPlaceholder('Ask about your notes…').press('Control+Enter')
      await dialog.getByRole('button', { name: 'Continue' }).click()
      const ask = await bed.service.waitForRequest({ method: 'POST', path: '/api/ai/chat' }, { since: mark })
      assert.equal(ask.json.message, 'hello')
      assert.equal(await readStorage(page, StorageKeys.aiConsentPrefix + account.user.id), 'true')
      assert.equal(await page.getByPlaceholder('Ask about your notes…').inputValue(), '')

      // The next question goes at once.
      await page.locator('.ai-bubble .ai-markdown').first().waitFor()
      const again = since()
      await askInPanel(page, 'again')
      assert.equal((await bed.service.waitForRequest({ method: 'POST', path: '/api/ai/chat' }, { since: again })).json.message, 'again')
      await dialog.waitFor({ state: 'hidden' })
    } finally {
      await context.close()
    }

    // Another account on the same device is asked again.
    const other = addAccount(bed.service)
    const second = await openAssistant(other, { consented: false, storage: { [StorageKeys.aiConsentPrefix + account.user.id]: 'true' } })
    try {
      await askInPanel(second.page, 'hi')
      await second.page.getByRole('dialog', { name: 'Before you use Ask Velnor' }).waitFor()
      // Signing out hides the dialog and drops the question.
      await withStores(second.page, ({ auth }) => auth.logout())
      await second.page.getByRole('dialog', { name: 'Before you use Ask Velnor' }).waitFor({ state: 'hidden' })
    } finally {
      await second.context.close()
    }
  })

  test('the reply shows the working dots, then plain text, then one Markdown bubble', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      const held = ai.queueChat({
        steps: [{ hold: 'first' }, { line: { type: 'chunk', text: 'Some **bold**' } }, { hold: 'rest' }, { line: { type: 'chunk', text: ' text' } }],
      })
      await askInPanel(page, 'question')
      await page.getByRole('status', { name: 'Ask Velnor is thinking' }).waitFor()
      held.release('first')
      await page.locator('.ai-streaming', { hasText: 'Some **bold**' }).waitFor()
      assert.equal(await page.locator('.ai-streaming strong').count(), 0)
      held.release('rest')
      await page.locator('.from-assistant .ai-markdown strong', { hasText: 'bold' }).waitFor()
      assert.equal(await page.locator('.ai-streaming').count(), 0)
      assert.equal(await page.locator('.from-assistant .ai-bubble').count(), 1)
      assert.equal(await page.locator('.from-assistant .ai-markdown').textContent(), 'Some bold text\n')
    } finally {
      await context.close()
    }
  })

  test('a citation shows its title or the id\'s start, and opens the note by its whole id', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      const oddId = 'abcdefgh-1/../../settings'
      ai.queueChat({
        steps: [
          { line: { type: 'chunk', text: 'See these' } },
          { line: { type: 'citations', notes: [{ note_id: 'n-titled', title: 'Plans <b>x</b>' }, { note_id: oddId, title: '' }] } },
        ],
      })
      await askInPanel(page, 'where?')
      const buttons = page.locator('.ai-citation')
      await buttons.nth(1).waitFor()
      assert.deepEqual(await buttons.allTextContents(), [' 📄 Plans <b>x</b>', ' 📄 abcdefgh'])
      await buttons.nth(1).click()
      await page.waitForFunction(() => window.location.pathname.startsWith('/notes/'))
      assert.equal(await page.evaluate(() => window.location.pathname), `/notes/${encodeURIComponent(oddId)}`)
      assert.equal(await page.locator('.ai-assistant').count(), 0)
    } finally {
      await context.close()
    }
  })

  test('deleting a conversation asks first: "No" sends no DELETE, "Yes" deletes', async () => {
    const account = addAccount(bed.service)
    aiAccount(bed.service.data, account.user.id).addConversation({ id: 'c-del', title: 'To delete' })
    const { context, page } = await openAssistant(account)
    try {
      await page.getByRole('button', { name: 'History' }).click()
      await page.locator('.ai-list-row', { hasText: 'To delete' }).waitFor()
      const mark = since()
      await page.getByRole('button', { name: 'Delete conversation' }).click()
      const question = page.getByRole('alertdialog')
      await question.getByText('Delete this conversation?').waitFor()
      await question.getByRole('button', { name: 'No' }).click()
      await question.waitFor({ state: 'hidden' })
      assert.equal(bed.service.requestsSince(mark, { method: 'DELETE' }).length, 0)

      await page.getByRole('button', { name: 'Delete conversation' }).click()
      await question.getByRole('button', { name: 'Yes' }).click()
      await page.getByText('No conversations yet.').waitFor()
      assert.equal(bed.service.requestsSince(mark, { method: 'DELETE' })[0].path, '/api/ai/conversations/c-del')
    } finally {
      await context.close()
    }
  })
})

describe('agent view', () => {
  test('without action details only Reject is enabled; Reject opens no stream', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      ai.queueRun({ steps: [{ type: 'approval_required', payload: { action_count: 1 } }] })
      await runInPanel(page, 'Change things')
      const box = page.getByRole('group', { name: '1 action will change your notes. Review before approving.' })
      await box.getByText('Action details are unavailable. Reload before approving.').waitFor()
      assert.equal(await box.getByRole('button', { name: 'Approve' }).isDisabled(), true)
      assert.equal(await box.getByRole('button', { name: 'Reject' }).isEnabled(), true)
      assert.equal(await page.getByPlaceholder('Tell the agent what to do…').inputValue(), '')
      const mark = since()
      await box.getByRole('button', { name: 'Reject' }).click()
      await bed.service.waitForRequest({ method: 'POST', path: /\/reject$/ }, { since: mark })
      await box.getByRole('button', { name: 'Working…' }).waitFor()
      assert.equal(await box.getByRole('button', { name: 'Reject' }).isDisabled(), true)
      await page.waitForTimeout(200)
      assert.equal(bed.service.requestsSince(mark, { path: /\/events$/ }).length, 0)
    } finally {
      await context.close()
    }
  })

  test('Approve sends the decision, works until the run moves on, and a succeeded action reloads the notes once', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      ai.queueRun({
        steps: [
          { type: 'run_state', payload: { state: 'planning' } },
          { type: 'approval_required', payload: { action_count: 2, actions: [{ sequence: 1, tool: 'create_note', preview: { title: 'Meeting', body: 'x'.repeat(200), tags: ['a', 'b'], parent: null } }, { sequence: 2, tool: 'archive_all', preview: {} }] } },
        ],
        afterApprove: [
          { hold: true },
          { type: 'run_state', payload: { state: 'executing' } },
          { type: 'action_state', payload: { sequence: 1, tool: 'create_note', state: 'succeeded' } },
          { type: 'final', payload: { narrative: 'Created **Meeting**' } },
          { type: 'done', payload: { state: 'completed' } },
        ],
      })
      await runInPanel(page, 'Make a meeting note')
      const box = page.getByRole('group', { name: '2 actions will change your notes. Review before approving.' })
      await box.waitFor()
      const cards = await box.locator('.agent-action').allInnerTexts()
      assert.deepEqual(cards.map((card) => card.split('\n')), [
        ['Create note', 'title: Meeting', `body: ${'x'.repeat(160)}…`, 'tags: ["a","b"]', 'parent: —'],
        ['archive_all'],
      ])
      assert.equal(await page.getByRole('button', { name: 'Running' }).isDisabled(), true)

      const mark = since()
      await box.getByRole('button', { name: 'Approve' }).click()
      await box.getByRole('button', { name: 'Working…' }).waitFor()
      assert.equal(await box.getByRole('button', { name: 'Reject' }).isDisabled(), true)
      assert.equal((await bed.service.waitForRequest({ method: 'POST', path: /\/approve$/ }, { since: mark })).body, '{}')
      const stream = await bed.service.waitForRequest({ path: /\/events$/ }, { since: mark })
      assert.equal(stream.query.after, '2')
      const run = [...ai.runs.values()].at(-1)
      run.release()
      await page.getByText('Run finished: completed').waitFor()
      await page.locator('.agent-narrative strong', { hasText: 'Meeting' }).waitFor()
      await bed.service.waitForRequest({ method: 'GET', path: '/api/tags' }, { since: mark })
      await page.waitForTimeout(200)
      assert.equal(bed.service.requestsSince(mark, { method: 'GET', path: '/api/notes' }).length, 1)
      assert.equal(bed.service.requestsSince(mark, { method: 'GET', path: '/api/tags' }).length, 1)
      assert.equal(await page.getByRole('button', { name: 'Run (Ctrl+Enter)' }).isDisabled(), true)

      // A run without a succeeded action reloads nothing; the finished run becomes a turn.
      const next = since()
      await page.getByPlaceholder('Tell the agent what to do…').fill('Just look')
      await page.getByRole('button', { name: 'Run (Ctrl+Enter)' }).click()
      await page.locator('.agent-turn .agent-instruction', { hasText: 'Make a meeting note' }).waitFor()
      await page.locator('.agent-end', { hasText: 'Run finished: completed' }).waitFor()
      await page.waitForTimeout(200)
      assert.equal(bed.service.requestsSince(next, { method: 'GET', path: '/api/notes' }).length, 0)
    } finally {
      await context.close()
    }
  })

  test('a session\'s turn shows "Loading steps", then its steps, and expanding again sends no request', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      ai.addSession({ id: 's-steps', title: 'Invoices' })
      ai.addRun({
        id: 'r-steps',
        state: 'completed',
        conversationId: 's-steps',
        instruction: 'Tag invoices',
        events: [{ type: 'tool_call', payload: { tool: 'search_notes' } }, { type: 'tool_result', payload: { tool: 'search_notes', result: { count: 3 } } }, { type: 'final', payload: { narrative: 'Tagged' } }],
      })
      await page.getByRole('tab', { name: 'Agent' }).click()
      await page.getByRole('button', { name: 'History' }).click()
      await page.locator('.ai-list-row', { hasText: 'Invoices' }).locator('.ai-list-open').click()
      const held = bed.service.when({ path: '/api/ai/agent/runs/r-steps/timeline', times: 1 }).hang()
      await page.getByRole('button', { name: 'Show steps' }).click()
      await page.getByRole('status', { name: 'Loading steps' }).waitFor()
      held.release()
      await page.getByText('search_notes: 3 hasil').waitFor()
      assert.deepEqual(await page.locator('.agent-turn .agent-step-label').allTextContents(), ['Call: search_notes', 'search_notes: 3 hasil'])
      await page.getByRole('button', { name: 'Hide steps' }).click()
      await page.getByRole('button', { name: 'Show steps' }).click()
      await page.getByText('search_notes: 3 hasil').waitFor()
      assert.equal(bed.service.requests({ path: '/api/ai/agent/runs/r-steps/timeline' }).length, 1)
    } finally {
      await context.close()
    }
  })

  test('deleting a session asks first; the open session deleted empties the stream area', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      ai.addSession({ id: 's-gone', title: 'Old work' })
      ai.addRun({ id: 'r-gone', state: 'completed', conversationId: 's-gone', instruction: 'Old instruction' })
      await page.getByRole('tab', { name: 'Agent' }).click()
      await page.getByRole('button', { name: 'History' }).click()
      await page.locator('.ai-list-open', { hasText: 'Old work' }).click()
      await page.getByText('Old instruction').waitFor()
      await page.getByRole('button', { name: 'History' }).click()
      const mark = since()
      await page.getByRole('button', { name: 'Delete session' }).click()
      await page.getByRole('alertdialog').getByRole('button', { name: 'No' }).click()
      assert.equal(bed.service.requestsSince(mark, { method: 'DELETE' }).length, 0)
      await page.getByRole('button', { name: 'Delete session' }).click()
      await page.getByRole('alertdialog').getByRole('button', { name: 'Yes' }).click()
      await page.getByText('Let the agent work on your notes.').waitFor()
      assert.equal(await page.getByText('Old instruction').count(), 0)
      assert.equal(bed.service.requestsSince(mark, { method: 'DELETE' })[0].path, '/api/ai/agent/sessions/s-gone')
    } finally {
      await context.close()
    }
  })

  test('an active run is recovered on the first opening in the agent mode only', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      ai.addRun({ id: 'r-live', state: 'executing', conversationId: 's-live', instruction: 'Keep going', events: [{ type: 'thinking', payload: { text: 'Still working' } }] })
      const mark = since()
      await page.getByRole('tab', { name: 'Agent' }).click()
      await page.getByText('Still working').waitFor()
      assert.equal(bed.service.requestsSince(mark, { path: '/api/ai/agent/runs/r-live/events' })[0].query.after, '0')
      await page.keyboard.press('Control+j')
      await page.keyboard.press('Control+j')
      await page.getByText('Still working').waitFor()
      assert.equal(bed.service.requestsSince(mark, { method: 'GET', path: '/api/ai/agent/runs' }).length, 1)
    } finally {
      await context.close()
    }
  })
})

describe('AI text is untrusted', () => {
  const payloads = (port) => [
    '<img src=x onerror="window.__pwned=1">',
    '<script>window.__pwned=1</script>',
    '[a](javascript:window.__pwned=1)',
    '[a](JAVASCRIPT:window.__pwned=1)',
    '[ref][x]\n\n[x]: javascript:window.__pwned=1',
    `![t](http://127.0.0.1:${port}/p.png)`,
    '[ok](HTTPS://example.com/path)',
  ]
  const MARKDOWN_TAGS = ['DIV', 'P', 'BR', 'A', 'STRONG', 'EM']

  async function checkMarkup(page, selector, port) {
    const found = await page.evaluate((sel) => {
      const box = document.querySelector(sel)
      return {
        tags: [...box.querySelectorAll('*')].map((element) => element.tagName),
        links: [...box.querySelectorAll('a')].map((a) => ({ href: a.getAttribute('href'), target: a.getAttribute('target'), rel: a.getAttribute('rel') })),
        text: box.textContent,
        flag: window.__pwned,
      }
    }, selector)
    for (const tag of found.tags) assert.ok(MARKDOWN_TAGS.includes(tag), `unexpected <${tag}>`)
    assert.equal(found.flag, undefined)
    assert.deepEqual(found.links, [{ href: 'HTTPS://example.com/path', target: '_blank', rel: 'noopener noreferrer nofollow' }])
    assert.match(found.text, /<img src=x onerror/)
    assert.match(found.text, /<script>window.__pwned=1<\/script>/)
    assert.equal(bed.service.requests({ path: '/p.png' }).length, 0, `no request to port ${port}`)
  }

  test('as a chat answer, a narrative, a preview and a session title', async () => {
    const account = addAccount(bed.service)
    const { context, page, ai } = await openAssistant(account)
    try {
      const text = payloads(bed.service.port).join('\n\n')
      ai.queueChat({ steps: [{ line: { type: 'chunk', text } }] })
      await askInPanel(page, 'attack')
      await page.locator('.from-assistant .ai-markdown').waitFor()
      await page.waitForTimeout(200)
      await checkMarkup(page, '.from-assistant .ai-markdown', bed.service.port)

      ai.queueRun({
        steps: [
          { type: 'thinking', payload: { text: '<b>step</b>' } },
          { type: 'final', payload: { narrative: text } },
          { type: 'approval_required', payload: { action_count: 1, actions: [{ sequence: 1, tool: '<b>tool</b>', preview: { '<b>k</b>': '<b>v</b>' } }] } },
        ],
      })
      ai.addSession({ id: 's-title', title: '<b>Session</b>' })
      await runInPanel(page, '<b>instruction</b>')
      await page.locator('.agent-narrative .ai-markdown').waitFor()
      await page.locator('.agent-action').waitFor()
      await checkMarkup(page, '.agent-narrative .ai-markdown', bed.service.port)
      await page.getByRole('button', { name: 'History' }).click()
      await page.locator('.ai-list-title', { hasText: '<b>Session</b>' }).waitFor()
      for (const selector of ['.agent-instruction', '.agent-step-label', '.agent-action', '.ai-list-title']) {
        assert.equal(await page.locator(`${selector} b`).count(), 0, selector)
      }
      assert.match(await page.locator('.agent-action').innerText(), /<b>tool<\/b>\n<b>k<\/b>: <b>v<\/b>/)
    } finally {
      await context.close()
    }
  })
})
