import { test } from 'node:test'
import assert from 'node:assert/strict'
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, existsSync, writeFileSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { firstRoute, launch, makeHome, invoke, waitForFileText, pagesButQuickNote } from './support/harness.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

// A folder outside the private home, so nothing in it is admitted until the user picks it.
function outsideFolder() {
  return mkdtempSync(path.join(tmpdir(), 'velnor-outside-'))
}


test('a path picked in the save dialog is written and read back, others stay forbidden', async () => {
  const home = makeHome()
  const outside = outsideFolder()
  const picked = path.join(outside, 'velnor-backup-2025-03-05.json')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: picked }]))
  const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
  try {
    const { main } = app
    const text = JSON.stringify({ title: 'Grüße — 日本語 ✓ 🚀', content: '<p>naïve café</p>' }, null, 2)

    assert.deepEqual(await invoke(main, 'plugin:fs|write_text_file', { path: picked, contents: text }), {
      rejected: `forbidden path: ${picked}`,
    })

    const saved = await invoke(main, 'plugin:dialog|save', {
      options: {
        defaultPath: 'velnor-backup-2025-03-05.json',
        filters: [{ name: 'JSON Files', extensions: ['json'] }],
      },
    })
    assert.deepEqual(saved, { value: picked })

    assert.deepEqual(await invoke(main, 'plugin:fs|write_text_file', { path: picked, contents: text }), {
      value: null,
    })
    assert.deepEqual(readFileSync(picked), Buffer.from(text, 'utf8'))
    assert.deepEqual(await invoke(main, 'plugin:fs|read_text_file', { path: picked }), { value: text })

    const beside = path.join(outside, 'other.json')
    assert.deepEqual(await invoke(main, 'plugin:fs|write_text_file', { path: beside, contents: 'x' }), {
      rejected: `forbidden path: ${beside}`,
    })
    assert.equal(existsSync(beside), false)
    assert.deepEqual(await invoke(main, 'plugin:fs|read_text_file', { path: '/etc/hostname' }), {
      rejected: 'forbidden path: /etc/hostname',
    })
    assert.deepEqual(
      await invoke(main, 'plugin:fs|read_text_file', { path: `${home.HOME}/Documents/../../etc/hostname` }),
      { rejected: 'cannot traverse directory, rewrite the path without the use of `../`' },
    )

    // Below the home folder no pick is needed.
    mkdirSync(path.join(home.HOME, 'Documents'))
    const note = path.join(home.HOME, 'Documents', 'note.md')
    assert.deepEqual(await invoke(main, 'plugin:fs|write_text_file', { path: note, contents: '# Plan' }), {
      value: null,
    })
    assert.deepEqual(await invoke(main, 'plugin:fs|read_text_file', { path: note }), { value: '# Plan' })
  } finally {
    await app.close()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})

test('a target="_blank" link goes to the opener; confirm answers true or false, alert does not block', async () => {
  const home = makeHome()
  const openerLog = path.join(home.HOME, 'opened.txt')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(
    answers,
    JSON.stringify([{ dialog: 'confirm', button: 'cancel' }, { dialog: 'confirm', button: 'ok' }, { dialog: 'message' }]),
  )
  const app = await launch({
    home,
    env: { VELNOR_TEST_OPENER_LOG: openerLog, VELNOR_TEST_DIALOG_ANSWERS: answers },
  })
  try {
    const { main, context } = app
    const pagesBefore = pagesButQuickNote(context).length
    await firstRoute(main)
    const urlBefore = main.url()
    await main.evaluate(() => {
      const link = document.createElement('a')
      link.id = 'external'
      link.href = 'https://example.com/docs?q=1'
      link.target = '_blank'
      link.innerHTML = '<span>Docs</span>'
      link.style.cssText = 'position:fixed;top:10px;left:10px;z-index:99999;font-size:24px'
      document.body.appendChild(link)
      window.__linkClicks = []
      document.addEventListener('click', (e) => window.__linkClicks.push(e.defaultPrevented))
    })
    await main.click('#external span')

    const logged = await waitForFileText(openerLog, (t) => t.includes('\n'))
    assert.equal(logged, 'https://example.com/docs?q=1\n')
    // The page script cancelled the page's own navigation; the window stayed where it was.
    assert.deepEqual(await main.evaluate(() => window.__linkClicks), [true])
    assert.equal(main.url(), urlBefore)
    assert.equal(pagesButQuickNote(context).length, pagesBefore)

    // The page waits for its answer, a real boolean, so `if (confirm(...))` asks first.
    assert.deepEqual(await main.evaluate(() => [window.confirm('Delete?'), window.confirm('Delete?')]), [false, true])
    assert.equal(await main.evaluate(() => window.alert('Saved')), undefined)
    // The page script no longer asks the bridge, where the key stays refused.
    assert.deepEqual(await invoke(main, 'plugin:dialog|confirm', { message: 'x' }), {
      rejected: 'Command plugin:dialog|confirm not allowed by ACL',
    })

    assert.deepEqual(await invoke(main, 'plugin:shell|open', { path: 'file:///etc/passwd' }), {
      rejected: 'Refused to open "file:///etc/passwd": only http, https, mailto and tel addresses are opened',
    })
    assert.equal(readFileSync(openerLog, 'utf8'), 'https://example.com/docs?q=1\n')
  } finally {
    await app.close()
    home.remove()
  }
})

test('a download the page starts is saved where the save dialog says; a cancelled one writes nothing', async () => {
  const home = makeHome()
  const outside = outsideFolder()
  const picked = path.join(outside, 'attachment copy.txt')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: picked }, { dialog: 'save', path: null }]))
  const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
  try {
    const download = (name, text) =>
      app.main.evaluate(
        ([n, t]) => {
          const link = document.createElement('a')
          link.href = URL.createObjectURL(new Blob([t], { type: 'text/plain' }))
          link.download = n
          document.body.appendChild(link)
          link.click()
          link.remove()
        },
        [name, text],
      )
    await download('attachment.txt', 'the attachment')
    assert.equal(await waitForFileText(picked, (t) => t.length > 0), 'the attachment')

    await download('second.txt', 'not wanted')
    await new Promise((r) => setTimeout(r, 1000))
    assert.deepEqual(readdirSync(outside), ['attachment copy.txt'])
    assert.deepEqual(readdirSync(path.join(home.HOME)).filter((n) => n.endsWith('.txt')), [])
    assert.deepEqual(await invoke(app.main, 'plugin:app|version'), { value: PROGRAM_VERSION })
  } finally {
    await app.close()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})
