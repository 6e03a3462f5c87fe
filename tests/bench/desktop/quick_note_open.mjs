// Quick-note benchmark: from the press of the global shortcut until the quick-note
// editor has the keyboard focus, for the first opening of the window and for a later one
// (the window was closed in between; the host has prepared the next one off screen). Run under a display:
//   xvfb-run -a node tests/bench/desktop/quick_note_open.mjs [runs]
import { execFileSync } from 'node:child_process'
import { launch, waitForPage } from '../../desktop/support/harness.mjs'

const runs = Number(process.argv[2] || 7)

async function openOnce(app) {
  const t0 = performance.now()
  execFileSync('xdotool', ['key', 'ctrl+space'])
  const page = await waitForPage(app.context, (u) => u.endsWith('/quick-note.html'), 20000)
  await page.waitForFunction(() => document.activeElement?.id === 'noteContent' && document.hasFocus(), null, {
    polling: 5,
    timeout: 20000,
  })
  const elapsed = performance.now() - t0
  await page.evaluate(() => window.nativeBridge.invoke('plugin:window|close')).catch(() => {})
  while (!page.isClosed()) await new Promise((r) => setTimeout(r, 50))
  return elapsed
}

// The host prepares the next window once one has closed; a user's next press comes
// seconds later.
async function nextPrepared(app) {
  const next = await waitForPage(app.context, (u) => u.endsWith('/quick-note.html'), 20000)
  await next.waitForFunction(() => document.readyState === 'complete', null, { timeout: 20000 })
  await new Promise((r) => setTimeout(r, 500))
}

const first = []
const later = []
for (let i = 0; i < runs; i++) {
  const app = await launch()
  try {
    await new Promise((r) => setTimeout(r, 500)) // let start-up settle
    first.push(await openOnce(app))
    await nextPrepared(app)
    later.push(await openOnce(app))
  } finally {
    await app.close()
  }
}
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
console.log(`quick note first open  median ${median(first).toFixed(1)} ms (${first.map((x) => x.toFixed(0)).join(', ')})`)
console.log(`quick note second open median ${median(later).toFixed(1)} ms (${later.map((x) => x.toFixed(0)).join(', ')})`)
