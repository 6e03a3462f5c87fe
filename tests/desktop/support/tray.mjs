// A tray host for desktop tests (trayer docks XEmbed icons at the top right) and a way
// to click the program's icon in it.
import { spawn, execFileSync } from 'node:child_process'

export async function startTrayHost() {
  const child = spawn(
    'trayer',
    ['--edge', 'top', '--align', 'right', '--widthtype', 'request', '--height', '32', '--SetDockType', 'true', '--transparent', 'false'],
    { stdio: 'ignore' },
  )
  await new Promise((r) => setTimeout(r, 500))
  return {
    stop: async () => {
      child.kill('SIGTERM')
      await new Promise((r) => child.once('exit', r))
    },
  }
}

// The centre of the icon docked inside trayer's panel, once it is there.
export async function trayIconCenter(timeoutMs = 10000) {
  const deadline = Date.now() + timeoutMs
  while (Date.now() < deadline) {
    const tree = execFileSync('xwininfo', ['-root', '-tree']).toString().split('\n')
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

export function clickTrayIcon(at, button = 1) {
  execFileSync('xdotool', ['mousemove', String(at.x), String(at.y), 'click', String(button)])
}

// Opens the tray menu and picks its n-th item (1 is "New Note"; the separator is skipped).
export async function chooseTrayMenuItem(at, n) {
  clickTrayIcon(at, 3)
  await new Promise((r) => setTimeout(r, 400))
  execFileSync('xdotool', ['key', ...Array(n).fill('Down'), 'Return'])
}
