// The program's windows on an X server of a test's own (support/xserver.mjs), as the window
// manager frames them, and real key presses and pointer clicks into their pages.
import assert from 'node:assert/strict'

/** xdotool's key names for a text of letters and blanks. */
export const keysOf = (text) => [...text].map((c) => (c === ' ' ? 'space' : c))

/** The shown window of that exact name on `server`. */
export const windowNamed = (name, server) => Number(server.run('xdotool', ['search', '--onlyvisible', '--name', `^${name}$`]).trim().split('\n')[0])

/**
 * The window's outer rectangle, the window manager's frame included, with its inner area (where
 * the page is) on the screen.
 */
export function frameOf(id, server) {
  const info = server.run('xwininfo', ['-id', String(id)])
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1])
  const [left, right, top, bottom] = server.run('xprop', ['-id', String(id), '_NET_FRAME_EXTENTS']).split('=')[1].split(',').map(Number)
  return {
    x: number('Absolute upper-left X') - left,
    y: number('Absolute upper-left Y') - top,
    width: number('Width') + left + right,
    height: number('Height') + top + bottom,
    inner: { x: number('Absolute upper-left X'), y: number('Absolute upper-left Y'), width: number('Width'), height: number('Height') },
  }
}

/** Whether rectangle `r` lies wholly inside `area`. */
export const inside = (r, area) => r.x >= area.x && r.y >= area.y && r.x + r.width <= area.x + area.width && r.y + r.height <= area.y + area.height

/**
 * Clicks the point `at` of the page in the window `windowId` (page coordinates) with the X
 * server's pointer, as a user would; the point must lie inside the window's inner area and the
 * work area (not under a panel nor off the screen).
 */
export function clickPagePoint(server, windowId, at) {
  const { inner } = frameOf(windowId, server)
  const onScreen = { x: Math.round(inner.x + at.x), y: Math.round(inner.y + at.y) }
  const point = { ...onScreen, width: 1, height: 1 }
  assert.ok(inside(point, inner) && inside(point, server.workArea()), `${JSON.stringify(onScreen)} in ${JSON.stringify(inner)}, work area ${JSON.stringify(server.workArea())}`)
  server.run('xdotool', ['mousemove', String(onScreen.x), String(onScreen.y), 'click', '1'])
}

/** Clicks `locator` of the page in `windowId` at its centre, scrolled into view the way the page scrolls. */
export async function clickOnScreen(server, windowId, locator) {
  await locator.scrollIntoViewIfNeeded()
  const box = await locator.boundingBox()
  clickPagePoint(server, windowId, { x: box.x + box.width / 2, y: box.y + box.height / 2 })
}
