// The AI assistant inside the real program (its own engine): Ctrl+J opens it, the consent gate,
// a streamed answer shown through the Markdown path, and an agent run approved to its end.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome } from './support/harness.mjs'
import { aiAccount } from '../fake-notes-service/ai-data.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { readStorage } from '../support/stores.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test('chat and agent run in the program: consent, a streamed Markdown answer, an approved run', async () => {
  const home = makeHome()
  const account = addAccount(service)
  const ai = aiAccount(service.data, account.user.id)
  const program = await launch({ home })
  try {
    const { main } = program
    await main.waitForFunction(() => location.pathname === '/login', null, { timeout: 15000 })
    await main.getByLabel('Server URL').fill(service.url)
    await main.getByLabel('Email').fill(account.email)
    await main.getByLabel('Password', { exact: true }).fill(account.password)
    await main.getByRole('button', { name: 'Sign In' }).click()
    await main.waitForFunction(() => location.pathname === '/' && document.querySelector('.velnor-layout'), null, { timeout: 15000 })

    await main.keyboard.press('Control+j')
    await main.locator('.ai-assistant').waitFor({ timeout: 15000 })
    ai.queueChat({
      steps: [
        { line: { type: 'conversation', id: 'c-desk' } },
        { line: { type: 'chunk', text: 'Your **plan**: ' } },
        { pause: 100 },
        { line: { type: 'chunk', text: 'see [docs](HTTPS://example.com) <img src=x onerror="window.__pwned=1">' } },
      ],
    })
    const input = main.getByPlaceholder('Ask about your notes…')
    await input.fill('What is my plan?')
    await input.press('Control+Enter')
    await main.getByRole('button', { name: 'Continue' }).click()
    const answer = main.locator('.from-assistant .ai-markdown')
    await answer.waitFor({ timeout: 15000 })
    assert.equal(await answer.locator('strong').textContent(), 'plan')
    assert.equal(await answer.locator('a').getAttribute('target'), '_blank')
    assert.equal(await answer.locator('img').count(), 0)
    assert.equal(await main.evaluate(() => window.__pwned), undefined)
    assert.equal(await readStorage(main, StorageKeys.aiConsentPrefix + account.user.id), 'true')

    ai.queueRun({
      steps: [{ type: 'approval_required', payload: { action_count: 1, actions: [{ sequence: 1, tool: 'create_note', preview: { title: 'Meeting' } }] } }],
      afterApprove: [
        { type: 'action_state', payload: { sequence: 1, tool: 'create_note', state: 'succeeded' } },
        { type: 'final', payload: { narrative: 'Created *Meeting*' } },
        { type: 'done', payload: { state: 'completed' } },
      ],
    })
    await main.getByRole('tab', { name: 'Agent' }).click()
    await main.getByPlaceholder('Tell the agent what to do…').fill('Make a meeting note')
    await main.getByPlaceholder('Tell the agent what to do…').press('Control+Enter')
    await main.getByRole('button', { name: 'Approve' }).click()
    await main.getByText('Run finished: completed').waitFor({ timeout: 15000 })
    assert.equal(await main.locator('.agent-narrative em').textContent(), 'Meeting')
  } finally {
    await program.close()
    home.remove()
  }
})
