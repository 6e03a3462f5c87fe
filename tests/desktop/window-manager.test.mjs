// The program under a real window manager (openbox) on a small screen with a panel: the main
// window fits the work area, every window carries the program's icon, and the keys typed right
// after the shortcut reach the quick note through the window manager's focus handling.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, NOTHING_ABOUT_RENDERING, preparePage, waitFor } from './support/harness.mjs'
import { startXServer } from './support/xserver.mjs'

let x
before(async () => {
  x = await startXServer('1366x768')
  await x.startWindowManager()
  await x.startPanel(32)
})
after(() => x?.stop())

const launchHere = () => launch({ env: { ...NOTHING_ABOUT_RENDERING, DISPLAY: x.display } })

const windowNamed = (name) => Number(x.run('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`]).trim().split('\n')[0])

// The window's outer rectangle, the window manager's frame included.
function frameOf(id) {
  const info = x.run('xwininfo', ['-id', String(id)])
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1])
  const [left, right, top, bottom] = x.run('xprop', ['-id', String(id), '_NET_FRAME_EXTENTS']).split('=')[1].split(',').map(Number)
  return {
    x: number('Absolute upper-left X') - left,
    y: number('Absolute upper-left Y') - top,
    width: number('Width') + left + right,
    height: number('Height') + top + bottom,
    inner: { width: number('Width'), height: number('Height') },
  }
}

// The sizes of the images in the window's _NET_WM_ICON, each its width, height and pixels.
function iconSizes(id) {
  const text = x.run('xprop', ['-id', String(id), '-len', '4000000', '-notype', '32c', '_NET_WM_ICON'])
  assert.match(text, /^_NET_WM_ICON = /, `window ${id} has no icon`)
  const values = text.slice(text.indexOf('=') + 1).split(',').map(Number)
  const sizes = []
  for (let at = 0; at < values.length; at += 2 + values[at] * values[at + 1]) sizes.push(`${values[at]}x${values[at + 1]}`)
  return sizes
}

test('on a 1366 x 768 screen with a 32 px panel, "main" fills the work area\'s height and stays inside it', async () => {
  const area = x.workArea()
  assert.deepEqual(area, { x: 0, y: 0, width: 1366, height: 736 })
  const app = await launchHere()
  try {
    let frame
    await waitFor(() => {
      frame = frameOf(windowNamed('Velnor'))
      return frame.height === area.height
    }, '"main" to fit the work area').catch(() => assert.fail(`"main" is ${JSON.stringify(frame)} in ${JSON.stringify(area)}`))
    assert.ok(frame.x >= area.x && frame.y >= area.y, JSON.stringify(frame))
    assert.ok(frame.x + frame.width <= area.x + area.width && frame.y + frame.height <= area.y + area.height, JSON.stringify(frame))
    // As wide as asked, centred; no lower than the work area holds, well above the minimum.
    assert.equal(frame.inner.width, 1200)
    assert.equal(frame.x, Math.floor((area.width - frame.width) / 2))
    assert.ok(frame.inner.height > 600 && frame.inner.height < 800, JSON.stringify(frame))
  } finally {
    await app.close()
  }
})

test('"main" and "quick-note" carry the program\'s icon, and keys typed right after the shortcut reach the quick note', async () => {
  const app = await launchHere()
  try {
    const main = windowNamed('Velnor')
    const quickNote = () => app.context.pages().find((p) => p.url().endsWith('/quick-note.html'))
    await waitFor(() => quickNote() !== undefined, 'the quick note to be made ready', 20000)
    const page = await preparePage(app.context, quickNote())
    await page.waitForFunction(() => document.readyState === 'complete' && document.activeElement?.id === 'noteContent')

    x.run('xdotool', ['key', '--delay', '0', 'ctrl+space', 'q', 'u', 'i', 'c', 'k'])
    await page.waitForFunction(() => document.getElementById('noteContent').value === 'quick', null, { timeout: 5000 })

    for (const [label, id] of [['main', main], ['quick-note', windowNamed('Quick Note')]]) {
      const sizes = iconSizes(id)
      console.log(`_NET_WM_ICON of "${label}": ${sizes.join(', ')}`)
      assert.deepEqual([...sizes].sort(), ['128x128', '256x256', '32x32', '48x48'], label)
    }
  } finally {
    await app.close()
  }
})
