import { describe, expect, test } from 'vitest'
import { renderAiMarkdown } from '../../frontend/core/html/aiMarkdown.js'

// The elements Markdown syntax itself makes; nothing else may come out of an AI text.
const MARKDOWN_TAGS = new Set(['P', 'BR', 'EM', 'STRONG', 'DEL', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'UL', 'OL', 'LI', 'INPUT', 'CODE', 'PRE', 'BLOCKQUOTE', 'TABLE', 'THEAD', 'TBODY', 'TR', 'TH', 'TD', 'HR', 'A'])

function rendered(text) {
  const box = document.createElement('div')
  box.innerHTML = renderAiMarkdown(text)
  return box
}

const tagsOf = (box) => [...box.querySelectorAll('*')].map((element) => element.tagName)

describe('untrusted text', () => {
  test.each([
    ['an image tag with a handler', '<img src=x onerror="window.flag=1">', '<img src=x onerror="window.flag=1">'],
    ['a script tag', 'before <script>window.flag=1</script> after', 'before <script>window.flag=1</script> after'],
    ['text after a raw <pre> tag', '<pre>\n<b>bold</b>\n</pre>', '<pre>\n<b>bold</b>\n</pre>'],
    ['a javascript: link', '[a](javascript:window.flag=1)', 'a'],
    ['a JAVASCRIPT: link', '[a](JAVASCRIPT:window.flag=1)', 'a'],
    ['a reference-style javascript: link', '[a][x]\n\n[x]: javascript:window.flag=1', 'a'],
    ['a data: link', '[a](data:text/html,hi)', 'a'],
    ['a relative link', '[a](/notes/1)', 'a'],
    ['an image', '![the <alt>](http://127.0.0.1:9/p.png)', 'the <alt>'],
    ['escaped HTML', '\\<b\\>x\\</b\\>', '<b>x</b>'],
  ])('%s shows as text', (_name, text, shown) => {
    const box = rendered(text)
    expect(tagsOf(box).filter((tag) => tag !== 'P' && tag !== 'BR')).toEqual([])
    expect(box.textContent.trim()).toBe(shown)
  })

  test.each([
    ['HTTPS://example.com/a?b=1&c="2"', 'HTTPS://example.com/a?b=1&c="2"'],
    ['mailto:me@example.com', 'mailto:me@example.com'],
    ['  http://example.com  ', 'http://example.com'],
  ])('a link to %s opens outside', (address, href) => {
    const link = rendered(`[ok **now**](<${address.trim()}> "A <title>")`).querySelector('a')
    expect(link.getAttribute('href')).toBe(href)
    expect(link.getAttribute('target')).toBe('_blank')
    expect(link.getAttribute('rel')).toBe('noopener noreferrer nofollow')
    expect(link.getAttribute('title')).toBe('A <title>')
    expect(link.innerHTML).toBe('ok <strong>now</strong>')
  })

  test('a bare address becomes a link', () => {
    expect(rendered('see https://example.com').querySelector('a')?.getAttribute('href')).toBe('https://example.com')
  })
})

test('Markdown makes only its own elements, and text inside them keeps its inline Markdown', () => {
  const box = rendered('# Title\n\n- **bold** <i>x</i>\n- [ ] task\n\n> quote\n\n| a | b |\n|---|---|\n| `c` | ~~d~~ |\n\n---\n\nline\nbreak\n\n```js\n<b>code</b>\n```')
  for (const tag of tagsOf(box)) expect(MARKDOWN_TAGS.has(tag), tag).toBe(true)
  expect(box.querySelector('li strong').textContent).toBe('bold')
  expect(box.querySelector('li').textContent).toContain('<i>x</i>')
  expect(box.querySelector('pre code').textContent).toBe('<b>code</b>\n')
  expect(box.querySelectorAll('br').length).toBe(1)
})

test('an absent text converts as the empty text', () => {
  expect(renderAiMarkdown(undefined)).toBe('')
})
