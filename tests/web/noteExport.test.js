import { describe, expect, test } from 'vitest'
import { exportDocument, exportFailureText, exportFileName, exportFilters } from '../../frontend/pages/note/noteExport.js'

const STYLE =
  'body{font-family:system-ui,sans-serif;max-width:700px;margin:2rem auto;padding:0 1rem;line-height:1.6}' +
  'img{max-width:100%}' +
  'pre{background:#f5f5f5;padding:1rem;border-radius:4px;overflow-x:auto}' +
  'code{background:#f5f5f5;padding:2px 4px;border-radius:3px}' +
  'table{border-collapse:collapse;width:100%}' +
  'th,td{border:1px solid #ddd;padding:8px;text-align:left}' +
  'ul[data-type="taskList"]{list-style:none;padding-left:0;margin:0}' +
  'ul[data-type="taskList"] li{display:flex;align-items:flex-start;gap:8px;margin-bottom:4px;list-style-type:none}' +
  'ul[data-type="taskList"] li::marker{display:none;content:none}' +
  'ul[data-type="taskList"] li>label{flex-shrink:0;line-height:1.4;margin:0;padding:0}' +
  'ul[data-type="taskList"] li>label input[type="checkbox"]{width:16px;height:16px;margin:2px 0 0;cursor:default;vertical-align:middle}' +
  'ul[data-type="taskList"] li>div{flex:1;min-width:0}' +
  'ul[data-type="taskList"] li>div>p{margin:0;line-height:1.6}'

describe('the export document', () => {
  test('a title with markup characters is written as text, the content as given', () => {
    expect(exportDocument('A<b>&"\'', '<p>x &amp; y</p>')).toBe(
      '<!DOCTYPE html><html><head><meta charset="utf-8"><title>A&lt;b&gt;&amp;&quot;&#39;</title>' +
        `<style>${STYLE}</style></head><body><h1>A&lt;b&gt;&amp;&quot;&#39;</h1><p>x &amp; y</p></body></html>`,
    )
  })

  test('an empty title reads "Untitled"', () => {
    const text = exportDocument('', '')
    expect(text).toContain('<title>Untitled</title>')
    expect(text.endsWith('<h1>Untitled</h1></body></html>')).toBe(true)
  })
})

describe('proposed file names and the filter', () => {
  test.each([
    ['Plan', 'md', 'Plan.md', 'MD'],
    ['Plan', 'html', 'Plan.html', 'HTML'],
    ['', 'md', 'Untitled.md', 'MD'],
    ['', 'html', 'Untitled.html', 'HTML'],
    ['Q1/Q2', 'md', 'Q1-Q2.md', 'MD'],
    ['a\tb\nc\u0000d\u007f', 'md', 'a-b-c-d-.md', 'MD'],
    ['Café plan', 'html', 'Café plan.html', 'HTML'],
    ['v1.2', 'md', 'v1.2.md', 'MD'],
    ['a'.repeat(300), 'md', `${'a'.repeat(252)}.md`, 'MD'],
    ['😀'.repeat(100), 'html', `${'😀'.repeat(62)}.html`, 'HTML'],
  ])('%j as .%s proposes %j', (title, extension, name, filterName) => {
    expect(exportFileName(title, extension)).toBe(name)
    expect(exportFilters(name)).toEqual([{ name: filterName, extensions: [extension] }])
  })

  test('a name without an extension gets the filter "*"', () => {
    expect(exportFilters('notes.')).toEqual([{ name: '*', extensions: ['*'] }])
  })
})

describe('the line of a failed export', () => {
  test.each([
    ['the host\'s write error', '/home/u/Plan.md', 'failed to write file at path: /home/u/Plan.md with error: No space left on device', 'Could not save Plan.md: No space left on device'],
    ['a bare reason', '/home/u/Plan.html', 'Read-only file system', 'Could not save Plan.html: Read-only file system'],
    ['an error object', '/tmp/a.md', new Error('Permission denied'), 'Could not save a.md: Permission denied'],
    ['the dialog failing, named by the proposed name', 'Plan.md', 'dialog failed', 'Could not save Plan.md: dialog failed'],
  ])('%s', (_name, path, error, line) => {
    expect(exportFailureText(path, error)).toBe(line)
  })
})
