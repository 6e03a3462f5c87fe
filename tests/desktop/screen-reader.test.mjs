// What the real Orca 43 says of the program's messages that do not take the focus: the offline
// banner and its end, the export's "Saved to", "Not saved" on a data folder made read-only while
// running, a Settings success line, the new key's box and the quick note's "Saved to Inbox", each
// once and with the focus where the user typed. Keys are typed on the X server. With the
// desktop's accessibility switch off, nothing of it reaches the accessibility bus.
import { execFileSync, spawn } from 'node:child_process'
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import path from 'node:path'
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { NOTHING_ABOUT_ACCESSIBILITY } from './support/atspi.mjs'
import { mountDataFolder } from './support/dataFolder.mjs'
import { invoke, launch, makeHome, waitFor } from './support/harness.mjs'
import { editor, openNote } from './support/notePage.mjs'
import { startOrca } from './support/orca.mjs'
import { preparedQuickNote } from './support/quickNote.mjs'
import { privateBus } from './support/sessionBus.mjs'
import { showSettings, signInMain } from './support/settings.mjs'
import { startXServer } from './support/xserver.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { seededAccount } from '../support/seededAccount.mjs'
import { withStores } from '../support/stores.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

const OFFLINE = 'You are offline — viewing cached data'
const NOT_SAVED = 'Not saved: the data folder cannot be written'

test('Orca says each message that does not take the focus once, without the focus moving', async () => {
  const { account, note } = seededAccount(service)
  const home = makeHome()
  const outside = mkdtempSync(path.join(tmpdir(), 'velnor-spoken-'))
  const exported = path.join(outside, 'Plan.md')
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: exported }]))
  const data = mountDataFolder(home)
  const x = await startXServer('1600x1000')
  const bus = await privateBus(home)
  let orca
  let app
  try {
    await x.startWindowManager()
    await bus.startAccessibilityBus({ enabled: true })
    // Before the program: Qt's bridge sends only the kinds of event asked for when it joins.
    orca = await startOrca(home, bus.address, x.env)
    app = await launch({
      home,
      env: { DBUS_SESSION_BUS_ADDRESS: bus.address, DISPLAY: x.display, VELNOR_TEST_DIALOG_ANSWERS: answers, ...NOTHING_ABOUT_ACCESSIBILITY },
    })
    const { main } = app
    const type = (...args) => execFileSync('xdotool', args, { env: x.env })
    const heard = {}
    const delays = {}
    /**
     * What Orca says after `act()` that holds `text`, kept as `what` with the time it took from
     * the step's start and from the page's showing the message (`shown`, where it stays long
     * enough to be waited for).
     */
    const spokenAfter = async (what, act, text, shown) => {
      await orca.settled()
      const from = orca.mark()
      const started = Date.now()
      await act()
      await shown?.waitFor({ timeout: 20000 })
      const appeared = Date.now()
      // Orca takes in every event of the page before the notification: a loaded machine slows it.
      heard[what] = await orca.waitForSpoken(from, text, 20000)
      delays[what] = shown ? `${Date.now() - started} ms from the step, ${Date.now() - appeared} ms from the page` : `${Date.now() - started} ms from the step`
    }

    await signInMain(main, service, account)
    await openNote(main, note)
    await main.locator('.note-editor .ProseMirror').waitFor({ timeout: 30000 })

    await spokenAfter('export', async () => {
      await main.click('[title="Export"]')
      await main.click('text=Markdown (.md)')
    }, `Saved to ${exported}`, main.locator('.export-toast'))

    await spokenAfter('offline', async () => {
      service.setUnreachable(true)
      await withStores(main, ({ notes }) => notes.fetchNotes())
    }, OFFLINE, main.locator('.offline-banner'))

    await editor(main).click()
    await main.keyboard.press('End')
    await spokenAfter('notSaved', async () => {
      data.makeReadOnly()
      type('type', '--delay', '30', ' typed read-only')
    }, NOT_SAVED, main.locator('.save-badge.failed'))
    assert.ok(await editor(main).evaluate((element) => element.contains(document.activeElement)), 'the focus stays in the editor')

    await spokenAfter('reconnected', async () => {
      service.setUnreachable(false)
      await withStores(main, ({ notes }) => notes.checkConnection())
    }, 'Reconnected to server', main.locator('.reconnected-banner'))

    await showSettings(main)
    await main.getByRole('tab', { name: 'Account' }).click()
    const nameField = main.getByLabel('Display Name')
    await nameField.click()
    await spokenAfter('settings', async () => {
      type('key', 'ctrl+a')
      type('type', '--delay', '30', 'Ann Reader')
      type('key', 'Return')
    }, 'Display name updated', main.getByText('Display name updated'))

    await main.getByRole('tab', { name: 'Plan & Data' }).click()
    const keyName = main.getByPlaceholder('Key name (e.g. Claude Desktop, VS Code)')
    await keyName.click()
    await spokenAfter('newKey', async () => {
      type('type', '--delay', '30', 'Reader key')
      type('key', 'Return')
    }, 'API key created; copy it now', main.locator('.new-key-banner'))
    assert.ok(await keyName.evaluate((element) => element === document.activeElement), 'the focus stays in the key name field')

    const quickNote = await preparedQuickNote(app)
    await spokenAfter('quickNote', async () => {
      type('key', 'ctrl+space')
      await quickNote.waitForFunction(() => document.visibilityState === 'visible', null, { polling: 100 })
      type('type', '--delay', '30', 'a thought')
      type('key', 'ctrl+Return')
    }, 'Saved to Inbox')

    // Printed, not asserted: to the line in Orca's log.
    for (const [what, said] of Object.entries(heard)) console.log(`SPEECH OUTPUT (${what}, ${delays[what]}): '${said}'`)
    const all = orca.spoken()
    for (const said of Object.values(heard)) assert.equal(all.filter((line) => line === said).length, 1, `said once: ${said}; Orca said ${JSON.stringify(all)}`)
    const notifications = all.filter((line) => line.startsWith('notification '))
    assert.deepEqual(notifications, [...new Set(notifications)], 'no notification said twice')
    assert.ok(Object.values(heard).every((said) => said.startsWith('notification ')), 'each spoken as a notification')
  } finally {
    if (orca?.overflowed()) console.log("Orca's event queue overflowed during the run (DELUGE in its log)")
    await app?.close()
    orca?.stop()
    bus.stop()
    await x.stop()
    data.unmount()
    home.remove()
    rmSync(outside, { recursive: true, force: true })
  }
})

test('with the switch off, a message goes nowhere: nothing reaches the accessibility bus', async () => {
  const { account, note } = seededAccount(service)
  const home = makeHome()
  const bus = await privateBus(home)
  let monitor
  let app
  try {
    await bus.startAccessibilityBus({ enabled: false })
    const address = execFileSync('dbus-send', [`--bus=${bus.address}`, '--print-reply=literal', '--dest=org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus.GetAddress'])
      .toString()
      .trim()
    monitor = spawn('dbus-monitor', ['--address', address, "type='signal'", "type='method_call'"], { stdio: ['ignore', 'pipe', 'ignore'] })
    let seen = ''
    monitor.stdout.on('data', (d) => (seen += d))
    await waitFor(() => seen.includes('NameAcquired'), 'the monitor on the accessibility bus')
    app = await launch({ home, env: { DBUS_SESSION_BUS_ADDRESS: bus.address, ...NOTHING_ABOUT_ACCESSIBILITY } })
    const { main } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    service.setUnreachable(true)
    await withStores(main, ({ notes }) => notes.fetchNotes())
    await main.locator('.offline-banner').waitFor()
    // The host's answer comes after it has done what it does with the message.
    assert.deepEqual(await invoke(main, 'plugin:screen-reader|announce', { text: 'Display name updated', urgency: 'polite' }), { value: null })
    // The cost of a message while no screen reader runs, beside a command that reads a cached fact.
    const roundTrips = (key, args) =>
      main.evaluate(async ([k, a]) => {
        const started = performance.now()
        for (let i = 0; i < 200; i += 1) await window.nativeBridge.invoke(k, a)
        return (performance.now() - started) / 200
      }, [key, args])
    const announcing = await roundTrips('plugin:screen-reader|announce', { text: 'Display name updated', urgency: 'polite' })
    const asking = await roundTrips('plugin:page-storage|status', {})
    console.log(`switch off: announce ${announcing.toFixed(3)} ms a call, page-storage status ${asking.toFixed(3)} ms (mean of 200)`)
    const traffic = seen.split('\n').filter((line) => /^(signal|method call)/.test(line) && !/member=(NameAcquired|NameLost|Hello|AddMatch|BecomeMonitor)/.test(line))
    assert.deepEqual(traffic, [], 'nothing on the accessibility bus')
  } finally {
    service.setUnreachable(false)
    await app?.close()
    monitor?.kill('SIGTERM')
    bus.stop()
    home.remove()
  }
})
