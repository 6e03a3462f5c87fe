import { marked as globalMarked } from 'marked'
import { describe, expect, test } from 'vitest'
import { htmlToMarkdown, markdownToHtml } from '../../frontend/editor/converters.js'

const task = (checked, inner) => `<ul data-type="taskList"><li data-type="taskItem" data-checked="${checked}"><label><input type="checkbox"><span></span></label><div>${inner}</div></li></ul>`

describe('HTML to Markdown', () => {
  test.each([
    ['a heading', '<h2>Plan</h2>', '## Plan'],
    ['a bullet list', '<ul><li>one</li></ul>', '-   one'],
    ['an open task', task('false', '<p>new</p>'), '- [ ] new'],
    ['a done task', task('true', '<p>done</p>'), '- [x] done'],
    ['a task of two paragraphs', task('false', '<p>one</p><p>two</p>'), '- [ ] one\n  \n  two'],
    ['a note link', '<p><a data-note-link="n1" href="/notes/n1">📄 Other</a></p>', '[[Other]]'],
    ['an empty note link', '<p><a data-note-link="n1"></a></p>', '[[]]'],
    ['a table with a header', '<table><tr><th>a</th><th>b</th></tr><tr><td>1</td><td>2</td></tr></table>', '| a | b |\n| --- | --- |\n| 1 | 2 |'],
    ['a table without a header', '<table><tr><td>1</td><td>2</td></tr></table>', '| 1 | 2 |\n| --- | --- |'],
    ['a cell holding x|y', '<table><tr><th>x|y</th></tr></table>', '| x\\|y |\n| --- |'],
    ['a cell of two paragraphs', '<table><tr><th><p>one</p><p>two</p></th></tr></table>', '| one two |\n| --- |'],
    ['an empty table', '<table></table>', ''],
  ])('%s', (_name, html, markdown) => {
    expect(htmlToMarkdown(html)).toBe(markdown)
  })
})

describe('Markdown to HTML', () => {
  test.each([
    ['a tight task list', '- [ ] new\n- [x] done', ['<ul data-type="taskList">', 'data-checked="false"', 'data-checked="true"', '<div>new</div>']],
    ['a loose task list', '- [ ] one\n\n- [x] two', ['<ul data-type="taskList">', '<div><p>one</p>\n</div>']],
    ['an ordered list from 3', '3. a\n4. b', ['<ol start="3">']],
    ['an ordered list from 1', '1. a', ['<ol>\n']],
    ['a plain list', '- a', ['<ul>\n<li>a</li>\n</ul>']],
  ])('%s', (_name, markdown, parts) => {
    const html = markdownToHtml(markdown)
    for (const part of parts) expect(html).toContain(part)
    expect(html).not.toContain('disabled')
  })

  test('the global instance stays untouched', () => {
    expect(globalMarked.parse('- [ ] x')).toContain('disabled')
  })
})

describe('round trip', () => {
  test.each([
    ['a task item', '- [ ] new'],
    ['a nested task list', '- [ ] outer\n  \n  - [x] inner'],
    ['a task of two paragraphs', '- [ ] one\n  \n  two'],
    ['a table', '| a | b |\n| --- | --- |\n| 1 | 2 |'],
    ['a cell holding x\\|y', '| x\\|y |\n| --- |'],
    ['a heading and a list', '# Plan\n\n-   one\n-   two'],
  ])('%s', (_name, markdown) => {
    expect(htmlToMarkdown(markdownToHtml(markdown))).toBe(markdown)
  })
})
