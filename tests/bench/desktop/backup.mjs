// Backup benchmark in the real program against the loopback fake: the export of N notes of 2 KB
// (click to the saved line, with the page's JS heap peak polled) with where its time went, then
// the import of M items into a second account (click to the restored line). Run under a display:
//   xvfb-run -a node tests/bench/desktop/backup.mjs [notes=10000] [items=1000]
//
// Playwright turns on the program's network instrumentation, which then reports each of the
// export's 20,000 requests and preflights to the driver: work the program never does for its
// users. So the export is driven over a plain DevTools socket that asks for nothing but the
// click, the line and the heap size.
import { spawnSync } from 'node:child_process'
import { mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { addAccount } from '../../support/accounts.mjs'
import { chromium } from 'playwright-core'
import { launchBrowser } from '../../e2e/support/browser.mjs'
import { isMainPage, launch, makeHome, preparePage } from '../../desktop/support/harness.mjs'
import { showSettings, signInMain } from '../../desktop/support/settings.mjs'
import { StorageKeys } from '../../../frontend/core/storage.js'

if (typeof WebSocket === 'undefined') {
  // Node 20 keeps its WebSocket client behind a flag.
  const { status } = spawnSync(process.execPath, ['--experimental-websocket', ...process.argv.slice(1)], { stdio: 'inherit' })
  process.exit(status ?? 1)
}

/**
 * The same floor in this system's own Chromium, from a page of another origin: what the machine
 * allows for these requests whatever the engine.
 */
async function chromiumFloor(serviceUrl, ids, token) {
  const browser = await launchBrowser()
  try {
    const page = await browser.newPage()
    await page.goto(serviceUrl.replace('127.0.0.1', 'localhost') + '/')
    return await page.evaluate(async ([serviceUrl, ids, token]) => {
      const headers = { Authorization: 'Bearer ' + token }
      const started = performance.now()
      let next = 0
      await Promise.all(Array.from({ length: 6 }, async () => {
        while (next < ids.length) JSON.parse(await (await fetch(serviceUrl + '/api/notes/' + ids[next++] + '?chromium', { headers })).text())
      }))
      return performance.now() - started
    }, [serviceUrl, ids, token])
  } finally {
    await browser.close()
  }
}

const noteCount = Number(process.argv[2] || 10000)
const itemCount = Number(process.argv[3] || 1000)
const BODY = `<p>${'x'.repeat(2041)}</p>`
const RECORD_PATH = /^\/api\/notes\/[0-9a-f-]{36}$/

/** A page's DevTools socket: `send(method, params)` answers the command's result. */
async function devtoolsSession(url) {
  const socket = new WebSocket(url)
  await new Promise((resolve, reject) => {
    socket.onopen = resolve
    socket.onerror = () => reject(new Error(`cannot open ${url}`))
  })
  let nextId = 1
  const waiting = new Map()
  socket.onmessage = ({ data }) => {
    const message = JSON.parse(data)
    const call = waiting.get(message.id)
    if (!call) return
    waiting.delete(message.id)
    if (message.error) call.reject(new Error(message.error.message))
    else call.resolve(message.result)
  }
  return {
    send: (method, params = {}) =>
      new Promise((resolve, reject) => {
        const id = nextId++
        waiting.set(id, { resolve, reject })
        socket.send(JSON.stringify({ id, method, params }))
      }),
    async evaluate(expression) {
      const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true })
      if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text)
      return result.value
    },
    close: () => socket.close(),
  }
}

// Linux counts process times in clock ticks of 1/100 s.
const TICKS_PER_SECOND = 100

/** CPU seconds so far of the program's own process and of its child processes together. */
function programCpu(rootPid) {
  const processes = []
  for (const pid of readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8')
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ')
      processes.push({ pid: Number(pid), parent: Number(fields[1]), seconds: (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND })
    } catch {
      // ended meanwhile
    }
  }
  const own = new Set([rootPid])
  for (let grown = true; grown; ) {
    grown = false
    for (const entry of processes) {
      if (own.has(entry.parent) && !own.has(entry.pid)) {
        own.add(entry.pid)
        grown = true
      }
    }
  }
  const host = processes.find((entry) => entry.pid === rootPid)?.seconds ?? 0
  const all = processes.filter((entry) => own.has(entry.pid)).reduce((sum, entry) => sum + entry.seconds, 0)
  return { host, children: all - host }
}

const service = await startFakeNotesService()
const outside = mkdtempSync(path.join(os.tmpdir(), 'velnor-bench-backup-'))
const exported = path.join(outside, 'export.json')
const toImport = path.join(outside, 'import.json')
const home = makeHome('velnor-bench-')
const answers = path.join(home.HOME, 'dialog-answers.json')
writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: exported }, { dialog: 'open', path: toImport }]))

const source = addAccount(service)
const folders = Array.from({ length: 10 }, (_, i) => service.data.makeNote(source.user.id, { title: `Folder ${i}`, type: 'folder' }))
for (let i = 0; i < noteCount - folders.length; i++) {
  service.data.makeNote(source.user.id, { title: `Note ${i}`, content: BODY, parent_id: folders[i % folders.length].id })
}
const folderCount = Math.round(itemCount / 10)
const items = [
  ...Array.from({ length: folderCount }, (_, i) => ({ id: `f${i}`, type: 'folder', title: `Folder ${i}`, content: '' })),
  ...Array.from({ length: itemCount - folderCount }, (_, i) => ({ id: `n${i}`, type: 'note', title: `Note ${i}`, content: BODY, parent_id: `f${i % folderCount}` })),
]
writeFileSync(toImport, JSON.stringify({ notes: items, tags: [] }, null, 2))

const mb = (bytes) => (bytes / 1048576).toFixed(1)
const seconds = (ms) => (ms / 1000).toFixed(2)

const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
let page
let again
try {
  let { main } = app
  const openPlanTab = async (account) => {
    await signInMain(main, service, account)
    await showSettings(main)
    await main.getByRole('tab', { name: 'Plan & Data' }).click()
  }

  await openPlanTab(source)
  await main.getByRole('button', { name: 'Export All Notes' }).waitFor()
  const pageUrl = main.url()
  await app.browser.close()
  const targets = await (await fetch(`http://127.0.0.1:${app.port}/json/list`)).json()
  page = await devtoolsSession(targets.find((target) => target.type === 'page' && target.url === pageUrl).webSocketDebuggerUrl)

  // The floor under the export on this machine right now: as many preflighted GETs of the same
  // records, 6 at a time, by bare fetch from the same page. Their own query keeps the export's
  // preflights out of the engine's preflight cache.
  const ids = service.data.notesOf(source.user.id).map((note) => note.id)
  const floorMs = await page.evaluate(`(async () => {
    const ids = ${JSON.stringify(ids)}
    const headers = { Authorization: 'Bearer ' + localStorage.getItem(${JSON.stringify(StorageKeys.accessToken)}) }
    const started = performance.now()
    let next = 0
    await Promise.all(Array.from({ length: 6 }, async () => {
      while (next < ids.length) JSON.parse(await (await fetch(${JSON.stringify(service.url)} + '/api/notes/' + ids[next++] + '?floor', { headers })).text())
    }))
    return performance.now() - started
  })()`)

  const chromiumFloorMs = await chromiumFloor(service.url, ids, await page.evaluate(`localStorage.getItem(${JSON.stringify(StorageKeys.accessToken)})`))

  await page.send('HeapProfiler.collectGarbage')
  const before = (await page.send('Runtime.getHeapUsage')).usedSize
  let peak = { size: before, at: 0 }
  let polling = true
  const poll = (async () => {
    while (polling) {
      const { usedSize } = await page.send('Runtime.getHeapUsage')
      if (usedSize > peak.size) peak = { size: usedSize, at: Date.now() }
      await new Promise((resolve) => setTimeout(resolve, 50))
    }
  })()
  const logFrom = service.log.length
  const driverBefore = process.cpuUsage()
  const programBefore = programCpu(app.child.pid)
  let start = Date.now()
  // The click, then the card's message line as soon as the export puts one there.
  const line = await page.evaluate(`new Promise((resolve) => {
    const button = [...document.querySelectorAll('button')].find((node) => node.textContent.includes('Export All Notes'))
    const card = button.closest('.settings-card')
    const shown = () => card.querySelector('[role=status]')?.textContent.trim()
    const observer = new MutationObserver(() => shown() && (observer.disconnect(), resolve(shown())))
    observer.observe(card, { subtree: true, childList: true, characterData: true })
    button.click()
  })`)
  const end = Date.now()
  const driver = process.cpuUsage(driverBefore)
  const program = programCpu(app.child.pid)
  polling = false
  await poll
  if (line !== `Backup saved — ${noteCount} notes exported`) throw new Error(`the export ended with "${line}"`)

  console.log(`export of ${noteCount} notes of 2 KB: ${seconds(end - start)} s, file ${mb(statSync(exported).size)} MB (target under 30 s)`)
  console.log(`export JS heap: ${mb(before)} MB before, peak ${mb(peak.size)} MB at ${seconds(peak.at - start)} s (target under 256 MB)`)
  // Where the time went, from the arrival times in the fake's log.
  const exportLog = service.log.slice(logFrom)
  const records = exportLog.filter((entry) => RECORD_PATH.test(entry.path))
  const gets = records.filter((entry) => entry.method === 'GET')
  const lists = exportLog.filter((entry) => entry.method === 'GET' && entry.path === '/api/notes')
  console.log(
    `export requests: ${gets.length} record GETs, ${records.length - gets.length} preflights, ${lists.length} note list GET(s); ` +
      `click to first record ${seconds(gets[0].at - start)} s, records ${seconds(gets[gets.length - 1].at - gets[0].at)} s, last record to saved line ${seconds(end - gets[gets.length - 1].at)} s`,
  )
  console.log(`floor: ${ids.length} bare preflighted GETs, 6 at a time, from the same page: ${seconds(floorMs)} s`)
  console.log(`the same from a page in this system's Chromium: ${seconds(chromiumFloorMs)} s`)
  console.log(
    `CPU during the export: program ${(program.host - programBefore.host).toFixed(1)} s, its web processes ${(program.children - programBefore.children).toFixed(1)} s, ` +
      `fake service and driver ${seconds((driver.user + driver.system) / 1000)} s`,
  )

  // Playwright again for the import's sign-in and clicks.
  page.close()
  page = null
  again = await chromium.connectOverCDP(`http://127.0.0.1:${app.port}`, { noDefaults: true })
  const context = again.contexts()[0]
  main = await preparePage(context, context.pages().find((candidate) => isMainPage(candidate.url())))
  await openPlanTab(addAccount(service))
  start = Date.now()
  await main.getByRole('button', { name: 'Import Backup' }).click()
  await main.getByText(`Restored ${itemCount} items from backup`, { exact: true }).waitFor({ timeout: 300000 })
  console.log(`import of ${itemCount} items (${folderCount} notebooks): ${seconds(Date.now() - start)} s (target under 20 s)`)
} finally {
  page?.close()
  await again?.close().catch(() => {})
  await app.close()
  home.remove()
  rmSync(outside, { recursive: true, force: true })
  await service.close()
}
