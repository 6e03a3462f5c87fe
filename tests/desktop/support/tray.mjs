// A tray host for desktop tests (trayer docks XEmbed icons at the top right) and a way
// to click the program's icon in it.
import { spawn, execFileSync } from 'node:child_process'
import { stopChild } from './exits.mjs'

export async function startTrayHost() {
  const child = spawn(
    'trayer',
    ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32', '--SetDockType', 'true', '--transparent', 'false'],
    { stdio: 'ignore' },
  )
  await new Promise((r) => setTimeout(r, 500))
  return {
    stop: async () => {
      await stopChild(child, 'trayer')
    },
  }
}

// The centre of the icon docked inside trayer's panel, once it is there; on the X server of
// `env`, as for each function below.
export async function trayIconCenter(timeoutMs = 10000, env = process.env) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    const tree = execFileSync('xwininfo', ['-root', '-tree'], { env }).toString().split('\n')
    const panel = tree.findIndex((l) => /"panel": \("panel" "trayer"\)/.test(l))
    if (panel >= 0) {
      const indent = tree[panel].search(/\S/)
      for (let i = panel + 1; i < tree.length && (tree[i].search(/\S/) > indent || !tree[i].trim()); i++) {
        const m = tree[i].match(/(\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+)\s*$/)
        if (m && /"[^"]*":\s*\(/.test(tree[i]) && Number(m[1]) > 4) {
          return { x: Number(m[3]) + Math.floor(Number(m[1]) / 2), y: Number(m[4]) + Math.floor(Number(m[2]) / 2) }
        }
      }
    }
    await new Promise((r) => setTimeout(r, 200))
  }
  throw new Error('the tray icon did not appear')
}

export function clickTrayIcon(at, button = 1, env = process.env) {
  execFileSync('xdotool', ['mousemove', String(at.x), String(at.y), 'click', String(button)], { env })
}

// The shown top-level windows that no window manager places: menus and tooltips.
function shownPopups(env) {
  const tree = execFileSync('xwininfo', ['-root', '-children'], { env, encoding: 'utf8' })
  return [...tree.matchAll(/^\s+(0x[0-9a-f]+) /gm)]
    .map((m) => m[1])
    .filter((id) => {
      try {
        const info = execFileSync('xwininfo', ['-id', id], { env, encoding: 'utf8' })
        return info.includes('Map State: IsViewable') && info.includes('Override Redirect State: yes')
      } catch {
        return false // gone meanwhile
      }
    })
}

// Opens the tray menu and, once it is shown, picks its n-th item (1 is "New Note"; the
// separator is skipped).
// While another of the program's windows holds the focus (the quick-note window), the first
// click on the icon under this bare X server only moves the focus and opens no menu: a click
// that shows nothing within a while is made again.
export async function chooseTrayMenuItem(at, n, timeoutMs = 10000, env = process.env) {
  const before = new Set(shownPopups(env))
  const deadline = Date.now() + timeoutMs
  let clickedAt = 0
  while (!shownPopups(env).some((id) => !before.has(id))) {
    if (Date.now() > deadline) throw new Error('the tray menu did not open')
    if (Date.now() - clickedAt > 2500) {
      clickTrayIcon(at, 3, env)
      clickedAt = Date.now()
    }
    await new Promise((r) => setTimeout(r, 50))
  }
  execFileSync('xdotool', ['key', ...Array(n).fill('Down'), 'Return'], { env })
}
