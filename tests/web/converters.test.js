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

describe('editor HTML through Markdown and back', () => {
  test.each([
    ['a checked task item', task('true', '<p>done</p>'), '- [x] done', '<ul data-type="taskList">\n<li data-type="taskItem" data-checked="true"><label><input type="checkbox" checked="checked"><span></span></label><div>done</div></li>\n</ul>\n'],
    ['bold and italic cell text', '<table><tr><th><strong>b</strong> <em>i</em></th></tr></table>', '| b i |\n| --- |', '<table>\n<thead>\n<tr>\n<th>b i</th>\n</tr>\n</thead>\n</table>\n'],
    ['a note link', '<p><a data-note-id="n1" data-note-link="" href="/notes/n1" class="note-link">📄 Other</a></p>', '[[Other]]', '<p>[[Other]]</p>\n'],
    ['a block formula', '<div latex="x^2" data-math-block="" class="math-block">x^2</div>', 'x^2', '<p>x^2</p>\n'],
    ['an inline formula', '<p>a <span latex="e=mc^2" data-math-inline="" class="math-inline">e=mc^2</span></p>', 'a e=mc^2', '<p>a e=mc^2</p>\n'],
    ['a diagram of two lines', '<div code="graph TD\nA-->B" data-mermaid="" class="mermaid-block">graph TD\nA--&gt;B</div>', 'graph TD A-->B', '<p>graph TD A--&gt;B</p>\n'],
    ['a sized image', '<img src="https://notes.example/a.png" style="margin-right:auto;display:block;max-width:100%;width:240px" data-alignment="left">', '![](https://notes.example/a.png)', '<p><img src="https://notes.example/a.png" alt=""></p>\n'],
    ['an ordered list from 3', '<ol start="3"><li><p>a</p></li><li><p>b</p></li></ol>', '3.  a\n    \n4.  b', '<ol start="3">\n<li><p>a</p>\n</li>\n<li><p>b</p>\n</li>\n</ol>\n'],
    ['an ordered list from 1', '<ol><li><p>a</p></li></ol>', '1.  a', '<ol>\n<li>a</li>\n</ol>\n'],
  ])('%s', (_name, html, markdown, parsed) => {
    expect(htmlToMarkdown(html)).toBe(markdown)
    expect(markdownToHtml(markdown)).toBe(parsed)
  })
})
