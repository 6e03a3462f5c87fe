// The block-by-block rendering against marked's whole one. happy-dom's parser does not clean
// HTML as Chromium does, so here the cleaning is a stand-in that shows which blocks were
// rendered; the real cleaning is compared in Chromium (tests/e2e/markdown-blocks.test.mjs).
import { Marked } from 'marked'
import { describe, expect, test } from 'vitest'
import { createBlockRenderer, markdownToHtml } from '../../frontend/editor/converters.js'
import { SOURCES, editSeries, tableSeries } from './support/markdownEdits.js'

function countingRenderer() {
  const counter = { renders: 0 }
  counter.render = createBlockRenderer((html) => {
    counter.renders += 1
    return html
  })
  return counter
}

describe('rendering block by block', () => {
  test.each(SOURCES)('%s gives the whole result, again from what was kept', (_name, markdown) => {
    const { render } = countingRenderer()
    expect(render(markdown)).toBe(markdownToHtml(markdown))
    expect(render(markdown)).toBe(markdownToHtml(markdown))
  })

  test.each([
    ['with raw HTML', 1, {}],
    ['with raw HTML', 2, {}],
    ['with raw HTML', 3, {}],
    ['with raw HTML', 4, {}],
    ['without raw HTML', 5, { withHtml: false }],
    ['without raw HTML', 6, { withHtml: false }],
  ])('a series of random edits %s gives the whole result each time (seed %i)', (_name, seed, options) => {
    const { render } = countingRenderer()
    editSeries(seed, 300, options).forEach((source, edit) => {
      expect(render(source), `edit ${edit}: ${JSON.stringify(source)}`).toBe(markdownToHtml(source))
    })
  })

  test.each(SOURCES)('%s prepared block by block, then edited, gives the whole result', (_name, markdown) => {
    const { render } = countingRenderer()
    const step = render.prepare(markdown)
    while (!step(0));
    const edited = `${markdown}\n\nmore`
    expect(render(edited)).toBe(markdownToHtml(edited))
  })

  test('a long table edited row by row gives the whole result each time', () => {
    const { render } = countingRenderer()
    for (const source of tableSeries()) expect(render(source), source).toBe(markdownToHtml(source))
  })

  test('a key in a long table cleans only the row it changed', () => {
    const cleaned = []
    const render = createBlockRenderer((html) => {
      cleaned.push(html)
      return html
    })
    const [source, edited] = tableSeries()
    render(source)
    cleaned.length = 0
    expect(render(edited)).toBe(markdownToHtml(edited))
    expect(cleaned).toEqual(['<table><tbody><tr>\n<td>Row 7</td>\n<td>[[Note]]</td>\n<td>done</td>\n</tr>\n</tbody></table>'])
  })

  test('a prepared long note renders one block at a time, and the first key only its own', () => {
    const counter = countingRenderer()
    const paragraphs = Array.from({ length: 200 }, (_, i) => `Paragraph ${i} with **bold**.`).join('\n\n')
    const step = counter.render.prepare(paragraphs)
    let steps = 1
    while (!step(0)) steps += 1
    const blocks = new Set(new Marked().lexer(paragraphs).map((token) => `${token.type}${token.raw}`)).size
    expect([steps, counter.renders]).toEqual([blocks, blocks])
    counter.renders = 0
    const source = `${paragraphs} typed`
    expect(counter.render(source)).toBe(markdownToHtml(source))
    expect(counter.renders).toBe(1)
  })

  test('preparing stops when a key brings other reference definitions', () => {
    const counter = countingRenderer()
    const paragraphs = Array.from({ length: 20 }, (_, i) => `Paragraph ${i} [s].`).join('\n\n')
    const step = counter.render.prepare(`${paragraphs}\n\n[s]: /one`)
    step(0)
    const source = `${paragraphs}\n\n[s]: /two`
    expect(counter.render(source)).toBe(markdownToHtml(source))
    counter.renders = 0
    expect(step(0)).toBe(true)
    expect(counter.renders).toBe(0)
    expect(counter.render(`${source} `)).toBe(markdownToHtml(`${source} `))
  })

  // What a key costs: the blocks it renders, every one when the definitions change, and the
  // whole source in one piece where raw HTML could join blocks.
  const blockCount = (source) => new Set(new Marked().lexer(source).map((token) => `${token.type}${token.raw}`)).size
  test.each([
    ['typing at the end renders one block', (text) => `${text}\n\nnew`, () => 1],
    ['a new reference definition renders every distinct block', (text) => `${text}\n\n[s]: /u`, blockCount],
    ['raw HTML renders the whole source at once', (text) => `${text}\n\n<div>`, () => 1],
  ])('in a long note, %s', (_name, edit, expected) => {
    const counter = countingRenderer()
    const paragraphs = Array.from({ length: 200 }, (_, i) => `Paragraph ${i} with **bold**.`).join('\n\n')
    counter.render(paragraphs)
    counter.renders = 0
    const source = edit(paragraphs)
    expect(counter.render(source)).toBe(markdownToHtml(source))
    expect(counter.renders).toBe(expected(source))
  })
})
