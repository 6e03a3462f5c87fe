// What a script that reaches a page may do, and what the page keeps when a navigation is
// refused, a file is dropped or a document is replaced.
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { execFileSync } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import path from 'node:path'
import { firstRoute, launch, makeHome, invoke, preparePage, waitForPage, isMainPage, waitForFileText } from './support/harness.mjs'
import { startTrayHost, trayIconCenter, chooseTrayMenuItem } from './support/tray.mjs'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'

let tray
before(async () => {
  tray = await startTrayHost()
})
after(async () => {
  await tray.stop()
})

const SYNC_NOW = 3


// Records every policy violation of a document from its first script on.
const COLLECT_VIOLATIONS = `
window.__violations = []
document.addEventListener('securitypolicyviolation', (e) => {
  window.__violations.push({ directive: e.effectiveDirective, blocked: e.blockedURI })
})`

async function listenForTraySync(page) {
  await page.evaluate(() => {
    window.traySyncs = []
    return window.nativeBridge.listen('tray-sync', () => window.traySyncs.push(Date.now())).then(() => true)
  })
}

async function traySyncReaches(page, icon, count) {
  await chooseTrayMenuItem(icon, SYNC_NOW)
  await page.waitForFunction((n) => window.traySyncs.length === n, count, { timeout: 10000 })
}

test('the policy blocks file reads, inline handlers, eval and unhashed scripts while the app runs', async () => {
  const app = await launch()
  try {
    const session = await app.context.newCDPSession(app.main)
    await session.send('Page.enable')
    await session.send('Page.addScriptToEvaluateOnNewDocument', { source: COLLECT_VIOLATIONS })
    await app.main.reload()
    const main = await preparePage(app.context, await waitForPage(app.context, isMainPage))
    await main.waitForFunction(() => window.nativeBridge !== undefined && document.readyState === 'complete')
    // The app came up: its first inline script ran (by its hash) and Vue mounted.
    await main.waitForFunction(() => document.querySelector('#app')?.children.length > 0)
    assert.equal(await main.evaluate(() => typeof window.__velnorFirstScript), 'number')
    assert.deepEqual(await main.evaluate(() => window.__violations), [], 'the app itself is not blocked')
    assert.deepEqual(await invoke(main, 'plugin:app|version'), { value: PROGRAM_VERSION })

    const outcome = await main.evaluate(async () => {
      const fetched = await fetch('file:///etc/passwd').then(
        (r) => r.text(),
        (e) => `refused: ${e.name}`,
      )
      const requested = await new Promise((resolve) => {
        const xhr = new XMLHttpRequest()
        try {
          xhr.open('GET', 'file:///etc/passwd')
          xhr.onload = () => resolve(xhr.responseText)
          xhr.onerror = () => resolve('refused')
          xhr.send()
        } catch (e) {
          resolve(`refused: ${e.name}`)
        }
      })
      let evaluated
      try {
        evaluated = eval('6 * 7')
      } catch (e) {
        evaluated = `refused: ${e.name}`
      }
      const button = document.createElement('button')
      button.setAttribute('onclick', 'window.__inlineHandlerRan = true')
      document.body.appendChild(button)
      button.click()
      const script = document.createElement('script')
      script.textContent = 'window.__injectedScriptRan = true'
      document.head.appendChild(script)
      await new Promise((r) => setTimeout(r, 100))
      return {
        fetched,
        requested,
        evaluated,
        inlineHandlerRan: window.__inlineHandlerRan === true,
        injectedScriptRan: window.__injectedScriptRan === true,
      }
    })
    assert.deepEqual(outcome, {
      fetched: 'refused: TypeError',
      requested: 'refused',
      evaluated: 'refused: EvalError',
      inlineHandlerRan: false,
      injectedScriptRan: false,
    })
    // The engine reports one violation per directive and address, so fetch and XHR of the
    // same file share one.
    await main.waitForFunction(() => window.__violations.length >= 4)
    const violations = await main.evaluate(() => window.__violations)
    const seen = (directive, blocked) => violations.some((v) => v.directive === directive && v.blocked.startsWith(blocked))
    assert.ok(seen('connect-src', 'file'), JSON.stringify(violations))
    assert.ok(seen('script-src', 'eval'), JSON.stringify(violations))
    assert.ok(seen('script-src-attr', 'inline') || seen('script-src', 'inline'), JSON.stringify(violations))
    assert.ok(seen('script-src-elem', 'inline') || seen('script-src', 'inline'), JSON.stringify(violations))
    // The app still answers after all of it.
    assert.deepEqual(await invoke(main, 'plugin:app|version'), { value: PROGRAM_VERSION })
  } finally {
    await app.close()
  }
})

test('after a refused link and a dropped file, "main" still hears tray-sync on Sync Now', async () => {
  const home = makeHome()
  const openerLog = path.join(home.HOME, 'opened.txt')
  const dropped = path.join(home.HOME, 'dropped.txt')
  writeFileSync(dropped, 'dropped on the window')
  const app = await launch({ home, env: { VELNOR_TEST_OPENER_LOG: openerLog } })
  try {
    const { main } = app
    const icon = await trayIconCenter()
    await listenForTraySync(main)
    await traySyncReaches(main, icon, 1)
    await firstRoute(main)
    const urlBefore = main.url()
    await main.evaluate(() => (window.__sameDocument = true))

    // A link without a target leaves the program for the opener; the window stays put.
    await main.evaluate(() => {
      const link = document.createElement('a')
      link.id = 'away'
      link.href = 'https://example.com/away'
      link.textContent = 'away'
      link.style.cssText = 'position:fixed;top:10px;left:10px;z-index:99999;font-size:24px'
      document.body.appendChild(link)
    })
    // The navigation is refused, so nothing is waited for after the click.
    await main.click('#away', { noWaitAfter: true })
    await waitForFileText(openerLog, (t) => t.includes('\n'))
    await traySyncReaches(main, icon, 2)
    assert.equal(main.url(), urlBefore)

    // A file dropped where the page does not take it does not navigate the window.
    const session = await app.context.newCDPSession(main)
    const drag = async (type) =>
      session.send('Input.dispatchDragEvent', {
        type,
        x: 600,
        y: 400,
        data: { items: [], files: [dropped], dragOperationsMask: 1 },
      })
    for (const type of ['dragEnter', 'dragOver', 'drop']) await drag(type)
    await traySyncReaches(main, icon, 3)
    assert.equal(main.url(), urlBefore)
    assert.equal(await main.evaluate(() => window.__sameDocument), true)

    // Where the page takes drops, it gets the file.
    await main.evaluate(() => {
      window.__drops = []
      document.addEventListener('dragover', (e) => e.preventDefault())
      document.addEventListener('drop', (e) => {
        e.preventDefault()
        window.__drops.push([...e.dataTransfer.files].map((f) => f.name))
      })
    })
    for (const type of ['dragEnter', 'dragOver', 'drop']) await drag(type)
    await main.waitForFunction(() => window.__drops.length === 1)
    assert.deepEqual(await main.evaluate(() => window.__drops), [['dropped.txt']])
    await traySyncReaches(main, icon, 4)
  } finally {
    await app.close()
    home.remove()
  }
})

test('a reload ends the listeners of the old document; unlisten only reaches the own window', async () => {
  const app = await launch()
  try {
    const icon = await trayIconCenter()
    await listenForTraySync(app.main)
    await app.main.reload()
    const main = await preparePage(app.context, await waitForPage(app.context, isMainPage))
    await main.waitForFunction(() => window.nativeBridge !== undefined && document.readyState === 'complete')
    // The new document counts its own listener's calls only.
    await main.evaluate(() => {
      window.__events = []
      return window.nativeBridge.listen('tray-sync', (e) => window.__events.push(e)).then(() => true)
    })
    await chooseTrayMenuItem(icon, SYNC_NOW)
    await main.waitForFunction(() => window.__events.length >= 1)
    await new Promise((r) => setTimeout(r, 300))
    assert.equal(await main.evaluate(() => window.__events.length), 1, 'the old listener is gone')

    // The quick-note window cannot take away main's listener by naming its id.
    await chooseTrayMenuItem(icon, 1)
    const quick = await preparePage(app.context, await app.waitForPage((url) => url.endsWith('/quick-note.html')))
    await quick.waitForFunction(() => window.nativeBridge !== undefined)
    const mainEventId = await main.evaluate(() => window.__events[0].id)
    assert.deepEqual(await invoke(quick, 'plugin:event|unlisten', { event: 'tray-sync', eventId: mainEventId }), {
      value: null,
    })
    await main.evaluate(() => window.nativeBridge.emit('tray-sync', null))
    await main.waitForFunction(() => window.__events.length === 2)
  } finally {
    await app.close()
  }
})

// Sees every reply the host sends to this document, below the bridge.
const RECORD_RAW_REPLIES = () => {
  window.__rawReplies = []
  const transport = window.qt.webChannelTransport
  const onmessage = transport.onmessage
  transport.onmessage = (message) => {
    const data = typeof message.data === 'string' ? JSON.parse(message.data) : message.data
    if (data && data.type === 1 && data.args && data.args[0] && data.args[0].ok !== undefined)
      window.__rawReplies.push(data.args[0])
    onmessage(message)
  }
}

test('a reply to a call made before a reload never reaches the new document', async () => {
  // Without scripted answers the real message box shows; it stays open over the reload.
  const app = await launch()
  try {
    await app.main.evaluate(() => {
      window.nativeBridge.invoke('plugin:dialog|message', { message: 'old', title: 'velnor-old-box' })
    })
    execFileSync('xdotool', ['search', '--sync', '--name', '^velnor-old-box$'])

    await app.main.reload()
    const page = await preparePage(app.context, await waitForPage(app.context, isMainPage))
    await page.waitForFunction(() => window.nativeBridge !== undefined && window.qt?.webChannelTransport?.onmessage)
    await page.evaluate(RECORD_RAW_REPLIES)
    assert.deepEqual(await invoke(page, 'plugin:app|version'), { value: PROGRAM_VERSION })

    const box = execFileSync('xdotool', ['search', '--name', '^velnor-old-box$']).toString().trim().split('\n')[0]
    execFileSync('xdotool', ['windowfocus', '--sync', box, 'key', 'Escape'])
    const gone = Date.now() + 5000
    while (Date.now() < gone) {
      try {
        execFileSync('xdotool', ['search', '--name', '^velnor-old-box$'])
      } catch {
        break // xdotool exits 1 once no window matches: the box is answered
      }
      await new Promise((r) => setTimeout(r, 100))
    }
    assert.deepEqual(await invoke(page, 'plugin:app|version'), { value: PROGRAM_VERSION })
    const replies = await page.evaluate(() => window.__rawReplies)
    assert.ok(replies.length >= 2, JSON.stringify(replies))
    assert.equal(new Set(replies.map((r) => r.document)).size, 1, `only this document's replies: ${JSON.stringify(replies)}`)
    assert.equal(replies.filter((r) => r.ok && r.value === PROGRAM_VERSION).length, 2)
  } finally {
    await app.close()
  }
})
