// Backup benchmark in the real program against the loopback fake: the export of N notes of 2 KB
// (click to the saved line, with the page's JS heap peak polled over CDP), then the import of M
// items into a second account (click to the restored line). Run under a display:
//   xvfb-run -a node tests/bench/desktop/backup.mjs [notes=10000] [items=1000]
import { mkdtempSync, rmSync, statSync, writeFileSync } from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { addAccount } from '../../e2e/support/session.mjs'
import { launch, makeHome } from '../../desktop/support/harness.mjs'
import { showSettings, signInMain } from '../../desktop/support/settings.mjs'

const noteCount = Number(process.argv[2] || 10000)
const itemCount = Number(process.argv[3] || 1000)
const BODY = `<p>${'x'.repeat(2041)}</p>`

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

const app = await launch({ home, env: { VELNOR_TEST_DIALOG_ANSWERS: answers } })
try {
  const { main } = app
  const openPlanTab = async (account) => {
    await signInMain(main, service, account)
    await showSettings(main)
    await main.getByRole('tab', { name: 'Plan & Data' }).click()
  }
  await openPlanTab(source)
  const cdp = await app.context.newCDPSession(main)
  await cdp.send('HeapProfiler.collectGarbage')
  const before = (await cdp.send('Runtime.getHeapUsage')).usedSize
  let peak = before
  let polling = true
  const poll = (async () => {
    while (polling) {
      peak = Math.max(peak, (await cdp.send('Runtime.getHeapUsage')).usedSize)
      await new Promise((resolve) => setTimeout(resolve, 50))
    }
  })()
  let start = Date.now()
  await main.getByRole('button', { name: 'Export All Notes' }).click()
  await main.getByText(`Backup saved — ${noteCount} notes exported`, { exact: true }).waitFor({ timeout: 300000 })
  const exportMs = Date.now() - start
  polling = false
  await poll
  const mb = (bytes) => (bytes / 1048576).toFixed(1)
  console.log(`export of ${noteCount} notes of 2 KB: ${(exportMs / 1000).toFixed(2)} s, file ${mb(statSync(exported).size)} MB (target under 30 s)`)
  const exportLog = service.log.filter((entry) => entry.path.startsWith('/api/notes/'))
  console.log(`export requests: ${exportLog.filter((e) => e.method === 'GET').length} GET, ${exportLog.filter((e) => e.method === 'OPTIONS').length} preflights, first to last ${((exportLog[exportLog.length - 1].at - exportLog[0].at) / 1000).toFixed(2)} s`)
  console.log(`export JS heap: ${mb(before)} MB before, peak ${mb(peak)} MB (target under 256 MB)`)

  await openPlanTab(addAccount(service))
  start = Date.now()
  await main.getByRole('button', { name: 'Import Backup' }).click()
  await main.getByText(`Restored ${itemCount} items from backup`, { exact: true }).waitFor({ timeout: 300000 })
  console.log(`import of ${itemCount} items (${folderCount} notebooks): ${((Date.now() - start) / 1000).toFixed(2)} s (target under 20 s)`)
} finally {
  await app.close()
  home.remove()
  rmSync(outside, { recursive: true, force: true })
  await service.close()
}
