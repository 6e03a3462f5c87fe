// The note page's title in the real program: keys typed in one burst through the X server, with
// the page's CPU slowed, after Enter or Tab in the title all land in the body, in order.
// (Playwright's own key events wait for the page between keys and never show where they go.)
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

// The X key names of plain text: letters as they are, blanks as "space".
const keyNames = (text) => [...text].map((character) => (character === ' ' ? 'space' : character))

// What the page shows of the note: the title field and the body's text.
const shownFields = (main) =>
  main.evaluate(() => ({ title: document.querySelector('textarea.note-title').value, body: document.querySelector('.note-editor .ProseMirror').textContent }))

test('a burst of keys after Enter or Tab in the title goes to the body, the CPU slowed 8 times', async () => {
  const account = addAccount(service)
  const home = makeHome()
  const app = await launch({ home })
  try {
    const { main, context } = app
    const cpu = await context.newCDPSession(main)
    for (const [key, title, typed] of [
      ['Return', ' renamed', 'Lorem ipsum '],
      ['Tab', ' moved', 'Dolor sit '],
    ]) {
      const note = service.data.makeNote(account.user.id, { title: 'Plan', content: '<p>start</p>' })
      await signInMain(main, service, account)
      await openNote(main, note)
      await main.evaluate(() => {
        const field = document.querySelector('textarea.note-title')
        field.focus()
        field.setSelectionRange(field.value.length, field.value.length)
      })
      const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Velnor$']).toString().trim().split('\n')[0]
      execFileSync('xdotool', ['windowfocus', '--sync', window])

      await cpu.send('Emulation.setCPUThrottlingRate', { rate: 8 })
      try {
        // One X client sends the whole burst, with no pause between the keys.
        execFileSync('xdotool', ['key', '--delay', '0', ...keyNames(title), key, ...keyNames(typed)])
        const expected = { title: `Plan${title}`, body: `${typed}start` }
        const count = expected.title.length + expected.body.length
        await main.waitForFunction(
          (total) => document.querySelector('textarea.note-title').value.length + document.querySelector('.note-editor .ProseMirror').textContent.length >= total,
          count,
          { timeout: 60000 },
        )
        assert.deepEqual(await shownFields(main), expected, key)
      } finally {
        await cpu.send('Emulation.setCPUThrottlingRate', { rate: 1 })
      }
      await waitFor(() => service.data.notes.get(note.id).content === `<p>${typed}start</p>`, `the save after ${key}`, 20000)
      assert.equal(service.data.notes.get(note.id).title, `Plan${title}`)
    }
  } finally {
    await app.close()
    home.remove()
  }
})
