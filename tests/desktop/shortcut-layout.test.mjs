// The shortcut follows the keyboard's layout: after `setxkbmap` moves its letter to another key,
// it fires on that key and no longer on the one it had, and a shortcut recorded afterwards is
// placed on the key that carries its letter then. On an X server of the test's own, whose keymap
// it changes.
import { test } from 'node:test'
import assert from 'node:assert/strict'
import { invoke, launch, NOTHING_ABOUT_RENDERING, waitFor } from './support/harness.mjs'
import { preparedQuickNote } from './support/quickNote.mjs'
import { CONTROL_MASK, MOD1_MASK, focusedKeyWindow, keycodeOf, keyGrabbedElsewhere } from './support/x11.mjs'
import { startXServer } from './support/xserver.mjs'

const CONTROL_ALT = CONTROL_MASK | MOD1_MASK

// Layouts that swap two letters' keys against the US one: each letter is on the other's US key.
const layouts = [
  { layout: 'de', letter: 'z', other: 'y' },
  { layout: 'fr', letter: 'q', other: 'a' },
]

for (const { layout, letter, other: swapped } of layouts) {
  const upper = (key) => key.toUpperCase()
  test(`Ctrl+Alt+${upper(letter)} fires on the key that carries ${upper(letter)} once the layout is "${layout}", and Ctrl+Alt+${upper(swapped)} recorded after the change too`, async () => {
    const server = await startXServer('1366x768')
    let app
    let other
    try {
      await server.startWindowManager()
      server.run('setxkbmap', ['us'])
      const usKeys = Object.fromEntries([letter, swapped].map((key) => [key, keycodeOf(key, server.env)]))
      app = await launchOn(server)
      let page = await preparedQuickNote(app)
      other = await focusedKeyWindow(server.env)
      const otherId = server.run('xdotool', ['getwindowfocus']).trim()
      const grabbed = (key) => keyGrabbedElsewhere(key, CONTROL_ALT, server.env)

      // Ctrl+Alt with a key by the layout now (xdotool looks it up afresh): the key where `key`
      // was under "us" reaches the other window, the key that carries `key` opens the quick note.
      const checkFiresOn = async (key, onItsUsKey) => {
        const seen = other.keycodes().length
        server.run('xdotool', ['key', `ctrl+alt+${onItsUsKey}`])
        await waitFor(() => other.keycodes().slice(seen).includes(usKeys[key]), `Ctrl+Alt on the US key of ${upper(key)} to reach the other window`, 5000)
          .catch(() => assert.fail(`the other window got ${JSON.stringify(other.keycodes().slice(seen))}`))
        assert.deepEqual(await invoke(page, 'plugin:window|is_visible'), { value: false }, `the US key of ${upper(key)} opened the quick note`)
        server.run('xdotool', ['key', `ctrl+alt+${key}`])
        await waitFor(async () => (await invoke(page, 'plugin:window|is_visible')).value === true, `Ctrl+Alt+${upper(key)} to open the quick note`, 5000)
        server.run('xdotool', ['key', 'Escape'])
        await waitFor(() => page.isClosed(), 'the quick note to close')
        page = await preparedQuickNote(app)
        server.run('xdotool', ['windowactivate', '--sync', otherId])
      }

      assert.deepEqual(await invoke(app.main, 'set_quick_note_shortcut', { shortcut: `Ctrl+Alt+${upper(letter)}` }), { value: null })
      assert.deepEqual(grabbed(letter), { taken: true, keycode: usKeys[letter] })

      server.run('setxkbmap', [layout])
      await waitFor(() => grabbed(letter).taken, `the grab to move to the key that carries ${upper(letter)} now`, 5000)
      assert.equal(grabbed(letter).keycode, usKeys[swapped])
      assert.equal(grabbed(swapped).taken, false, `the key that carried ${upper(letter)} is let go`)
      await checkFiresOn(letter, swapped)

      assert.deepEqual(await invoke(app.main, 'set_quick_note_shortcut', { shortcut: `Ctrl+Alt+${upper(swapped)}` }), { value: null })
      assert.deepEqual(grabbed(swapped), { taken: true, keycode: usKeys[letter] })
      assert.equal(grabbed(letter).taken, false)
      await checkFiresOn(swapped, letter)
    } finally {
      other?.stop()
      await app?.close()
      await server.stop()
    }
  })
}

const launchOn = (server) => launch({ env: { ...NOTHING_ABOUT_RENDERING, DISPLAY: server.display } })
