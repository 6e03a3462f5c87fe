// The page's window.prompt, window.confirm and window.alert in the real program with its real
// dialogs (no scripted answers): each is the program's own box titled "Velnor", modal over the
// main window, answered with real key presses through the X server.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { launch } from './support/harness.mjs'
import { mainWindowOf, pressKeys, typeText, waitForNothingOver, waitForWindowOver } from './support/windows.mjs'

test('prompt, confirm and alert are boxes of the program titled "Velnor" over the main window; Escape cancels', async () => {
  const app = await launch()
  try {
    const pid = app.child.pid
    const main = mainWindowOf(pid)

    // Puts up the page's box with `call` (which waits for it), checks that it is the
    // program's own and answers it with `answer`; gives what the page's call returned.
    async function answerBox(call, answer) {
      const returned = app.main.evaluate(call)
      // A failed check below ends the program under the waiting call.
      returned.catch(() => {})
      const box = await waitForWindowOver(pid, main.id)
      assert.equal(box.name, 'Velnor')
      assert.equal(box.netName, 'Velnor')
      assert.ok(box.states.includes('_NET_WM_STATE_MODAL'), JSON.stringify(box))
      answer(box.id)
      await waitForNothingOver(pid, main.id)
      return returned
    }

    assert.equal(await answerBox(() => window.prompt('Image URL', 'https://'), (box) => pressKeys(box, 'Escape')), null)
    assert.equal(await answerBox(() => window.prompt('Image URL', 'https://'), (box) => pressKeys(box, 'Return')), 'https://')
    // The field starts with the default selected, so typing replaces it.
    const typed = await answerBox(
      () => window.prompt('Edit link', 'https://old.example'),
      (box) => {
        typeText(box, 'https://example.com/a b?c=1')
        pressKeys(box, 'Return')
      },
    )
    assert.equal(typed, 'https://example.com/a b?c=1')

    assert.equal(await answerBox(() => window.confirm('Delete?'), (box) => pressKeys(box, 'Escape')), false)
    assert.equal(await answerBox(() => window.confirm('Delete?'), (box) => pressKeys(box, 'Return')), true)

    // The page script sends the page's alert to the host's message box and returns at once; a
    // frame, where the script does not reach, gets the same box and waits for it.
    assert.equal(await app.main.evaluate(() => window.alert('Saved')), undefined)
    const alertBox = await waitForWindowOver(pid, main.id)
    assert.equal(alertBox.name, 'Velnor')
    pressKeys(alertBox.id, 'Return')
    await waitForNothingOver(pid, main.id)
    const fromFrame = () => {
      const frame = document.createElement('iframe')
      document.body.appendChild(frame)
      const returned = frame.contentWindow.alert('From a frame')
      frame.remove()
      return returned === undefined
    }
    assert.equal(await answerBox(fromFrame, (box) => pressKeys(box, 'Return')), true)
  } finally {
    await app.close()
  }
})
