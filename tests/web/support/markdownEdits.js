// Markdown sources for checking the block-by-block rendering against the whole one: the
// converters' own cases, the cases where blocks depend on each other, and series of random edits.

export const SOURCES = [
  ['a tight task list', '- [ ] new\n- [x] done'],
  ['a loose task list', '- [ ] one\n\n- [x] two'],
  ['a nested task list', '- [ ] outer\n  \n  - [x] inner'],
  ['a task of two paragraphs', '- [ ] one\n  \n  two'],
  ['ordered lists from 3 and 1', '3. a\n4. b\n\n1. a'],
  ['a table', '| a | b |\n| --- | --- |\n| 1 | 2 |'],
  ['a cell holding x\\|y', '| x\\|y |\n| --- |'],
  ['a heading and a list', '# Plan\n\n-   one\n-   two'],
  ['a note link', '[[Other]]'],
  ['a diagram as text', 'graph TD A-->B'],
  ['an image', '![](https://notes.example/a.png)'],
  ['a setext heading', 'Title\n===\n\ntext'],
  ['a lazy continuation', '> quote\ncontinued\n\nafter'],
  ['a fenced block left open', '```js\nlet a = 1\n\nstill code'],
  ['a reference link', 'see [the site][s]\n\n[s]: https://notes.example "Site"'],
  ['a reference link without its definition', 'see [the site][s]'],
  ['a raw block left open', '<div>\n\ninside\n\n</div>\n\nafter'],
  ['inline raw HTML left open', 'a <div>b\n\nc'],
  ['an unclosed image tag', 'x <img src=x onerror=alert(1)\n\ny'],
  ['a script block', '<script>window.flag = 1</script>\n\ntext'],
  ['a javascript link', '[c](javascript:alert(1))'],
  ['entities', 'a &amp; b &quot; c < d'],
  ['blank lines only', '\n\n\n'],
  ['nothing', ''],
]

const PIECES = ['a', ' ', 'word ', '\n', '\n\n', '|', '| x |', '\n| --- |\n', '- ', '- [ ] ', '1. ', '> ', '# ', '```', '    ', '**', '_', '===', '[s]', '[s]: /u\n', '<div>', '</div>', '<b>', '[[n]]', '\\', '---\n']

// A small seeded generator, so a failing series can be replayed.
function generator(seed) {
  let state = seed
  return () => {
    state = (state * 1103515245 + 12345) % 2147483648
    return state / 2147483648
  }
}

const hasRawHtml = (text) => /<[a-z/]/i.test(text)

/**
 * The source after each of `count` random insertions and deletions, from all the cases joined.
 * `withHtml: false` leaves out the cases and pieces with raw HTML, so every edit goes block by
 * block instead of the whole source at once.
 */
export function editSeries(seed, count, { withHtml = true } = {}) {
  const random = generator(seed)
  const cases = withHtml ? SOURCES : SOURCES.filter(([, markdown]) => !hasRawHtml(markdown))
  const pieces = withHtml ? PIECES : PIECES.filter((piece) => !hasRawHtml(piece))
  let source = cases.map(([, markdown]) => markdown).join('\n\n')
  const series = []
  for (let edit = 0; edit < count; edit += 1) {
    const at = Math.floor(random() * (source.length + 1))
    if (random() < 0.3) source = source.slice(0, at) + source.slice(at + 1 + Math.floor(random() * 8))
    else source = source.slice(0, at) + pieces[Math.floor(random() * pieces.length)] + source.slice(at)
    series.push(source)
  }
  return series
}

/** A long table with assorted cells, then edits of its rows, its head and its alignment. */
export function tableSeries() {
  const cells = ['*em*', '`code`', '[link](https://notes.example/a)', '[c](javascript:alert(1))', '![i](https://notes.example/i.png)', 'x\\|y', '**b** &amp; c', '[[Note]]']
  const rows = Array.from({ length: 30 }, (_, i) => `| Row ${i} | ${cells[i % cells.length]} | open |`)
  const table = (head, delimiter, body) => [head, delimiter, ...body].join('\n')
  const head = '| Item | Owner | State |'
  const series = [table(head, '| --- | --- | --- |', rows)]
  const edit = (body, { h = head, d = '| --- | --- | --- |', after = '' } = {}) => series.push(table(h, d, body) + after)
  edit(rows.map((row, i) => (i === 7 ? row.replace('open', 'done') : row)))
  edit([...rows, '| Row 30 | new | open |'])
  edit([...rows.slice(0, 29), `${rows[29]}a`])
  edit([...rows.slice(0, 29), `${rows[29]}ab`])
  edit(rows.slice(1))
  edit([rows[0], rows[0], ...rows.slice(1)])
  edit(rows, { h: '| Item | Owner | Status |' })
  edit(rows, { d: '| :-- | :-: | --: |' })
  edit(rows, { after: '\n\nafter' })
  edit([])
  edit(rows.map((row, i) => (i === 3 ? '| <b>raw</b> | x | y |' : row)))
  edit(rows)
  return series
}
