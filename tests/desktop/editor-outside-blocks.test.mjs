// What the editor draws outside a block, in the real program: an image's alignment bar and resize
// handle are hit where they stand, and aligning and resizing reach the service; a selected inline
// formula's outline is drawn whole at the top of its heading.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { launch, makeHome, waitFor } from './support/harness.mjs'
import { openNote } from './support/notePage.mjs'
import { signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { addAccount } from '../support/accounts.mjs'
import { RED_PNG } from '../support/sampleFiles.mjs'

// One program for the file, each test on a note of its own.
let service
let app
let account
let home
before(async () => {
  service = await startFakeNotesService()
  account = addAccount(service)
  home = makeHome()
  app = await launch({ home })
})
after(async () => {
  await app?.close()
  home?.remove()
  await service?.close()
})

/** Makes a note of `fields` and shows it in the main window, signed in. */
async function showNote(fields) {
  const note = service.data.makeNote(account.user.id, fields)
  await signInMain(app.main, service, account)
  await openNote(app.main, note)
  return note
}

const rectOf = (main, selector) =>
  main.evaluate((query) => {
    const { left, top, right, bottom, width } = document.querySelector(query).getBoundingClientRect()
    return { left, top, right, bottom, width }
  }, selector)

// The element the engine finds at a point, as the selector of `candidates` it lies in.
const hitAt = (main, x, y, candidates) =>
  main.evaluate(
    ({ x, y, candidates }) => {
      const hit = document.elementFromPoint(x, y)
      return candidates.find((selector) => hit?.closest(selector)) ?? hit?.outerHTML.slice(0, 80) ?? null
    },
    { x, y, candidates },
  )

test('the image bar and handle are hit where drawn: "Align left" moves the image, the handle resizes it', async () => {
  const note = await showNote({
    title: 'Picture',
    content:
      '<p>A line of text above the picture.</p>' +
      `<img src="data:image/png;base64,${RED_PNG.toString('base64')}" style="margin-left:auto;margin-right:auto;display:block;max-width:100%;width:240px" data-alignment="center">` +
      '<p></p>',
  })
  const { main } = app
  await main.waitForFunction(() => document.querySelector('.velnor-editor img')?.complete, null, { timeout: 30000 })
  const centred = await rectOf(main, '.velnor-editor img')
  await main.mouse.click((centred.left + centred.right) / 2, (centred.top + centred.bottom) / 2)
  await main.locator('.image-align-bar').waitFor()

  const left = await rectOf(main, '[title="Align left"]')
  const [x, y] = [(left.left + left.right) / 2, (left.top + left.bottom) / 2]
  // The bar stands above the image's block, over the paragraph.
  assert.ok(y < centred.top, JSON.stringify({ y, image: centred }))
  assert.equal(await hitAt(main, x, y, ['[title="Align left"]', '.velnor-editor p']), '[title="Align left"]')
  await main.mouse.click(x, y)
  await main.waitForFunction((before) => document.querySelector('.velnor-editor img').getBoundingClientRect().left < before - 50, centred.left)
  const editorLeft = (await rectOf(main, '.velnor-editor')).left
  const aligned = await rectOf(main, '.velnor-editor img')
  assert.ok(Math.abs(aligned.left - editorLeft) < 2, JSON.stringify({ aligned, editorLeft }))
  await waitFor(() => service.data.notes.get(note.id).content.includes('data-alignment="left"'), 'the alignment saved', 20000)

  // The handle's outer corner lies 4px beyond the image.
  const handle = await rectOf(main, '.image-resize-handle')
  const [hx, hy] = [handle.right - 2, handle.bottom - 2]
  assert.ok(hx > aligned.right && hy > aligned.bottom, JSON.stringify({ handle, aligned }))
  assert.equal(await hitAt(main, hx, hy, ['.image-resize-handle']), '.image-resize-handle')
  await main.mouse.move(hx, hy)
  await main.mouse.down()
  await main.mouse.move(hx + 50, hy, { steps: 2 })
  await main.mouse.move(hx + 100, hy, { steps: 2 })
  await main.mouse.up()
  await waitFor(() => /width:340px/.test(service.data.notes.get(note.id).content), 'the width saved', 20000)
  assert.match(service.data.notes.get(note.id).content, /^<p>A line of text above the picture\.<\/p><img [^>]*style="margin-right:auto;display:block;max-width:100%;width:340px" data-alignment="left"/)
  assert.equal((await rectOf(main, '.velnor-editor img')).width, 340)
})

// How many rows just above `block` hold a pixel of the selection outline's colour beside
// `node`, from a screenshot of the window read back in the page.
async function outlineRowsAbove(main, node, block) {
  const shot = (await main.screenshot()).toString('base64')
  return main.evaluate(
    async ({ shot, area }) => {
      const image = new Image()
      image.src = `data:image/png;base64,${shot}`
      await image.decode()
      const canvas = document.createElement('canvas')
      canvas.width = image.width
      canvas.height = image.height
      const context = canvas.getContext('2d')
      context.drawImage(image, 0, 0)
      const pixels = context.getImageData(area.left, area.top, area.width, area.height).data
      const rows = new Set()
      for (let at = 0; at < pixels.length; at += 4) {
        // The outline's orange over the dark page.
        if (pixels[at] - pixels[at + 2] > 40) rows.add(Math.floor(at / 4 / area.width))
      }
      return rows.size
    },
    { shot, area: { left: Math.floor(node.left) - 4, top: Math.floor(block.top) - 4, width: Math.ceil(node.width) + 8, height: 4 } },
  )
}

test('a selected formula at the top of a heading shows its whole outline', async () => {
  await showNote({
    title: 'Formula',
    content: '<h1><span latex="x" data-math-inline="" class="math-inline">x</span> leads the heading</h1><p></p>',
  })
  const { main } = app
  await main.locator('.velnor-editor .math-inline-rendered .katex').waitFor({ timeout: 30000 })
  await main.evaluate(() => document.querySelector('.velnor-editor').editor.commands.setNodeSelection(1))
  await main.locator('.velnor-editor > h1 > .ProseMirror-selectednode').waitFor()
  // The outline goes round the formula and what it holds, 4px beyond (2px wide, 2px away), its
  // sides too: every row from its top edge down to the heading's box holds some of it.
  const formula = await main.evaluate(() => {
    const boxes = [...document.querySelectorAll('.velnor-editor .ProseMirror-selectednode, .velnor-editor .ProseMirror-selectednode *')].map((element) => element.getBoundingClientRect())
    const left = Math.min(...boxes.map((box) => box.left))
    const right = Math.max(...boxes.map((box) => box.right))
    return { left, right, width: right - left, top: Math.min(...boxes.map((box) => box.top)) }
  })
  const heading = await rectOf(main, '.velnor-editor > h1')
  const above = Math.min(4, Math.round(heading.top - (formula.top - 4)))
  assert.ok(above >= 2, JSON.stringify({ formula, heading }))
  assert.equal(await outlineRowsAbove(main, formula, heading), above, JSON.stringify({ formula, heading }))
})
