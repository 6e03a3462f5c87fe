// Spelling in the real program as a user meets it: a real right-click on a word with the X
// server's pointer, the engine's context menu, and what the engine does with a misspelt word
// there (it selects the word it offers to replace; a word spelt right stays unselected).
import { execFileSync } from 'node:child_process'
import { waitFor } from './harness.mjs'
import { shownWindowsOf } from './windows.mjs'

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' })

/** The screen position of the page's point `at` in the window `windowId`. */
function onScreen(windowId, at) {
  const info = execFileSync('xwininfo', ['-id', String(windowId)], { encoding: 'utf8' })
  const number = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(info)[1])
  return { x: Math.round(number('Absolute upper-left X') + at.x), y: Math.round(number('Absolute upper-left Y') + at.y) }
}

/** The centre of the first whole `word` in the text under `selector`, in page coordinates. */
export const wordInText = (page, selector, word) =>
  page.evaluate(
    ([sel, w]) => {
      const walker = document.createTreeWalker(document.querySelector(sel), NodeFilter.SHOW_TEXT)
      for (let node = walker.nextNode(); node; node = walker.nextNode()) {
        const at = node.data.search(new RegExp(`(^|\\W)${w}(\\W|$)`))
        if (at < 0) continue
        const start = node.data.indexOf(w, at)
        const range = document.createRange()
        range.setStart(node, start)
        range.setEnd(node, start + w.length)
        const box = range.getBoundingClientRect()
        return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
      }
      throw new Error(`no word ${w} under ${sel}`)
    },
    [selector, word],
  )

/** The centre of the text field's first word, in page coordinates. */
export const firstWordInField = (page, selector) =>
  page.evaluate((sel) => {
    const field = document.querySelector(sel)
    const style = getComputedStyle(field)
    const context = document.createElement('canvas').getContext('2d')
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`
    const word = field.value.split(/\s/)[0]
    const box = field.getBoundingClientRect()
    const left = box.x + parseFloat(style.borderLeftWidth) + parseFloat(style.paddingLeft)
    const top = box.y + parseFloat(style.borderTopWidth) + parseFloat(style.paddingTop)
    return { x: left + context.measureText(word).width / 2, y: top + parseFloat(style.lineHeight || style.fontSize) / 2 }
  }, selector)

/** What the page has selected, in a text field or in the document. */
const selectedText = (page) =>
  page.evaluate(() => {
    const field = document.activeElement
    if (field && 'selectionStart' in field && typeof field.value === 'string') return field.value.slice(field.selectionStart, field.selectionEnd)
    return document.getSelection().toString()
  })

/**
 * Right-clicks the page point `at` of `page` in window `windowId` and waits for the program's
 * context menu; gives what the click selected and `choose(keys)`, which presses keys in the menu
 * and waits until it has gone.
 */
export async function rightClick(page, windowId, pid, at) {
  const before = new Set(shownWindowsOf(pid))
  const { x, y } = onScreen(windowId, at)
  xdotool('mousemove', x, y, 'click', 3)
  let menu
  await waitFor(() => (menu = shownWindowsOf(pid).find((id) => !before.has(id))) !== undefined, 'the context menu')
  const selected = await selectedText(page)
  return {
    selected,
    async choose(...keys) {
      xdotool('key', ...keys)
      await waitFor(() => !shownWindowsOf(pid).includes(menu), 'the context menu to close')
    },
  }
}

/**
 * Whether the engine marks `word` (at `at`) as misspelt: it does once a right-click selects it.
 * The menu is closed again.
 */
export async function isMarked(page, windowId, pid, at, word) {
  const menu = await rightClick(page, windowId, pid, at)
  await menu.choose('Escape')
  return menu.selected === word
}

/**
 * Waits until `word` at `locate()` is `marked` or not: the engine checks a text a moment after it
 * changes or takes the focus, and takes its marks away a moment after spelling goes off.
 */
export async function waitForMark(page, windowId, pid, locate, word, marked = true, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    if ((await isMarked(page, windowId, pid, await locate(), word)) === marked) return
    if (Date.now() > deadline) throw new Error(`"${word}" was never ${marked ? 'marked' : 'unmarked'}`)
    await new Promise((r) => setTimeout(r, 250))
  }
}
