// axe-core on the note page inside the real program, whose engine is older than the browser of
// the e2e tests: nothing found but the theme's colours and link style, which are printed; and
// every control named in the engine's own accessibility tree. Then the program as a screen reader
// finds it on the desktop's accessibility bus, with the desktop's switch on and off.
import { execFileSync } from 'node:child_process'
import { writeFileSync } from 'node:fs'
import path from 'node:path'
import { test, before, after } from 'node:test'
import assert from 'node:assert/strict'
import { NOTHING_ABOUT_ACCESSIBILITY, accessibleTree, findNodes, textWithin, waitForTree, watchFocus } from './support/atspi.mjs'
import { recordEngineEnvironments } from './support/engineEnvironment.mjs'
import { launch, makeHome } from './support/harness.mjs'
import { privateBus } from './support/sessionBus.mjs'
import { startXServer } from './support/xserver.mjs'
import { openNote } from './support/notePage.mjs'
import { showSettings, signInMain } from './support/settings.mjs'
import { startFakeNotesService } from '../fake-notes-service/server.mjs'
import { settleAnimations } from '../support/animations.mjs'
import { AXE_VERSION, axeViolations, describeViolations, findingLines, splitFindings } from '../support/axe.mjs'
import { badlyNamed, controlNames } from '../support/controlNames.mjs'
import { seededAccount } from '../support/seededAccount.mjs'

let service
before(async () => {
  service = await startFakeNotesService()
})
after(() => service?.close())

test(`the note page in the program: axe ${AXE_VERSION} finds nothing but the theme's colours, and every control has a name`, async () => {
  const { account, note } = seededAccount(service)
  const home = makeHome()
  const app = await launch({ home })
  try {
    const { main } = app
    await signInMain(main, service, account)
    await openNote(main, note)
    await main.locator('.note-tags .tag-chip').waitFor({ timeout: 30000 })
    await main.locator('.notes-area .tree-row').first().waitFor({ timeout: 30000 })
    const engine = await main.evaluate(() => navigator.userAgent.match(/Chrome\/(\d+)/)?.[1])
    console.log(`engine: Chromium ${engine}`)
    await settleAnimations(main)
    const { counting, reported } = splitFindings(await axeViolations(main))
    for (const line of findingLines('note page in the program', reported)) console.log(`reported only: ${line}`)
    assert.deepEqual(counting, [], describeViolations('note page in the program', counting))
    assert.deepEqual(badlyNamed(await controlNames(app.context, main)), [], 'controls without a name of words')
  } finally {
    await app.close()
    home.remove()
  }
})

const FIELD_ROLES = ['text', 'entry', 'password text']
const isField = (node) => FIELD_ROLES.includes(node.role) && node.states.includes('editable')
const named = (tree, match, name) => findNodes(tree, (node) => match(node) && node.name === name)[0]

/**
 * The program started on a private session bus whose accessibility switch is `enabled`, on the
 * run's X server or on `display`, with `env` added to its environment.
 */
async function startOnDesktop(home, enabled, display = process.env.DISPLAY, env = {}) {
  const bus = await privateBus(home)
  let focus
  let app
  try {
    await bus.startAccessibilityBus({ enabled })
    // Before the program: Qt's bridge sends only the kinds of event asked for when it joins.
    focus = await watchFocus(bus.address)
    app = await launch({ home, env: { DBUS_SESSION_BUS_ADDRESS: bus.address, DISPLAY: display, ...NOTHING_ABOUT_ACCESSIBILITY, ...env } })
  } catch (error) {
    focus?.stop()
    bus.stop()
    throw error
  }
  return {
    app,
    focus,
    tree: (check, what) => waitForTree(bus.address, app.child.pid, check, what),
    readTree: () => accessibleTree(bus.address, app.child.pid),
    async stop() {
      await app.close()
      focus.stop()
      bus.stop()
    },
  }
}

test("the desktop's accessibility switch on: a screen reader finds the sign-in form, its error as an alert, the signed-in note page, the quick note's text area and the main page's focus again once it closes", async () => {
  const { account, note } = seededAccount(service)
  const home = makeHome()
  // A window manager gives the main window the focus back when the quick note closes.
  const x = await startXServer('1600x1000')
  await x.startWindowManager()
  const xdotool = (...args) => execFileSync('xdotool', args, { env: x.env })
  const desktop = await startOnDesktop(home, true, x.display).catch(async (error) => {
    await x.stop()
    throw error
  })
  try {
    const { main } = desktop.app
    await desktop.tree(
      (tree) =>
        ['Server URL', 'Email', 'Password'].every((name) => named(tree, isField, name)) &&
        named(tree, (node) => node.role === 'push button', 'Sign In'),
      'the sign-in entries and the "Sign In" push button',
    )

    await main.getByLabel('Server URL').fill(service.url)
    await main.getByLabel('Email').fill(account.email)
    await main.getByLabel('Password', { exact: true }).fill(`${account.password}-mistyped`)
    await main.getByRole('button', { name: 'Sign In' }).click()
    await desktop.tree(
      (tree) => findNodes(tree, (node) => node.role === 'alert' && textWithin(node).includes('Invalid email or password')).length > 0,
      'the sign-in error as an alert',
    )

    await main.getByLabel('Password', { exact: true }).fill(account.password)
    await main.getByRole('button', { name: 'Sign In' }).click()
    await main.waitForFunction(() => location.pathname === '/', null, { timeout: 20000 })
    await openNote(main, note)
    const page = await desktop.tree((tree) => {
      const sidebar = named(tree, () => true, 'Sidebar')
      const title = named(tree, isField, 'Title')
      const body = findNodes(tree, (node) => isField(node) && node !== title && /Alpha.*beta/s.test(node.text ?? ''))[0]
      const notesTree = sidebar && named(sidebar, (node) => node.role === 'tree', 'Notes')
      // Qt's bridge gives the engine's tree items the table-cell role.
      const listed = notesTree && ['Plan', 'Ideas'].every((name) => named(notesTree, (node) => node.role === 'table cell', name))
      return listed && title && body && { title, body }
    }, "the sidebar's notes, the title field \"Title\" and the editor holding the note")
    assert.equal(page.title.text, note.title)

    const opened = desktop.focus.mark()
    xdotool('key', 'ctrl+space')
    await desktop.focus.waitFor(opened, (e) => e.type === 'window:activate' && e.name === 'Quick Note', 'the quick note activated')
    const textArea = await desktop.focus.waitFor(opened, (e) => e.type === 'focus:' && FIELD_ROLES.includes(e.role), "the quick note's text area named by the focus event")
    const activated = desktop.focus.events.findIndex((e, i) => i >= opened && e.type === 'window:activate' && e.name === 'Quick Note')
    assert.ok(desktop.focus.events.indexOf(textArea) > activated, 'the text area is named after the window is')
    // Prepared off screen since the start, its page focused its text area long before it showed.
    const whileHidden = desktop.focus.events.slice(0, opened).filter((e) => e.type === 'focus:' && e.name === textArea.name && e.role === textArea.role)
    assert.deepEqual(whileHidden, [], 'no focus event named the hidden window\'s text area')

    const closed = desktop.focus.mark()
    xdotool('key', 'Escape')
    const mainActive = await desktop.focus.waitFor(closed, (e) => e.type === 'window:activate' && e.name === 'Velnor', 'the main window active again')
    const afterActive = desktop.focus.events.indexOf(mainActive) + 1
    // Qt names the view's nameless filler first; then comes the page's own element.
    const again = await desktop.focus.waitFor(afterActive, (e) => e.type === 'focus:' && e.role !== 'filler', "the main page's focused element named again")
    assert.notEqual(again.name, textArea.name, 'the closed quick note is not named')
  } finally {
    await desktop.stop()
    await x.stop()
    home.remove()
  }
})

/** What a focus event tells of its object: its name, description and text. */
const told = (event) => [event.name, event.description, event.text].filter(Boolean).join(' ')
const isDocument = (event) => event.role === 'document web'

test("the desktop's accessibility switch on: the focus tells a failed sign-in, goes through the Export menu and back, stays on Export after a cancelled export and on \"Publish to web\" when pressed, and Tab leaves the Shortcut field", async () => {
  const { account, note } = seededAccount(service)
  const home = makeHome()
  const answers = path.join(home.HOME, 'dialog-answers.json')
  writeFileSync(answers, JSON.stringify([{ dialog: 'save', path: null }]))
  const x = await startXServer('1600x1000')
  await x.startWindowManager()
  const desktop = await startOnDesktop(home, true, x.display, { VELNOR_TEST_DIALOG_ANSWERS: answers }).catch(async (error) => {
    await x.stop()
    throw error
  })
  const { focus } = desktop
  const pageEvents = (from) => focus.events.slice(from).filter((e) => e.type === 'focus:' && e.pid === desktop.app.child.pid)
  /** Presses `key` in the page, then waits for a focus event of the page that `match`es. */
  async function pressFor(key, match, what) {
    const from = focus.mark()
    await desktop.app.main.keyboard.press(key)
    return { from, event: await focus.waitFor(from, (e) => e.type === 'focus:' && match(e), what) }
  }
  try {
    const { main } = desktop.app
    await desktop.tree((tree) => named(tree, isField, 'Password'), 'the sign-in form')
    await main.getByLabel('Server URL').fill(service.url)
    await main.getByLabel('Email').fill(account.email)
    await main.getByLabel('Password', { exact: true }).fill(`${account.password}-mistyped`)
    const failed = await pressFor('Enter', (e) => told(e).includes('Invalid email or password'), 'a focus event telling "Invalid email or password"')
    console.log(`wrong password, Enter: ${JSON.stringify(failed.event)}`)

    await signInMain(main, service, account)
    await openNote(main, note)
    await main.locator('.note-action[title="Export"]').focus()
    const opened = await pressFor('Enter', (e) => e.role === 'menu item', 'a focus event on the first item of the Export menu')
    console.log(`Enter on Export: ${JSON.stringify(opened.event)}`)
    assert.equal(opened.event.name, 'Markdown (.md)')
    const closed = await pressFor('Escape', (e) => e.name === 'Export', 'a focus event on Export after Escape')
    // This engine gives a button with a popup the combo box role on the bus.
    console.log(`Escape in the menu: ${JSON.stringify(closed.event)}`)
    assert.ok(['push button', 'combo box'].includes(closed.event.role), closed.event.role)

    await pressFor('Enter', (e) => e.role === 'menu item', 'the Export menu open again')
    const chosen = await pressFor('Enter', (e) => e.name === 'Export', 'a focus event on Export as the save dialog opens')
    // The scripted dialog answers "cancelled" at once; whatever came after it has come by now.
    await main.waitForFunction(() => !document.querySelector('.export-menu'))
    await new Promise((resolve) => setTimeout(resolve, 1000))
    const afterExport = pageEvents(chosen.from)
    console.log(`export cancelled: ${JSON.stringify(afterExport)}`)
    assert.equal(afterExport.at(-1).name, 'Export', 'the last focus event names Export')
    assert.deepEqual(afterExport.filter(isDocument), [], 'no focus event names the document')

    await main.locator('.note-action[title="Share"]').focus()
    await pressFor('Enter', (e) => e.pid === desktop.app.child.pid && !isDocument(e), 'the sharing dialog taking the focus')
    await main.locator('.share-switch').focus()
    const beforeSpace = focus.mark()
    await main.keyboard.press(' ')
    await main.locator('.share-switch[aria-checked="true"]:not([aria-disabled])').waitFor()
    const published = await desktop.tree(
      (tree) => findNodes(tree, (node) => node.name === 'Publish to web' && node.states.includes('checked') && node.states.includes('focused'))[0],
      '"Publish to web" checked and still focused',
    )
    console.log(`Space on "Publish to web": ${JSON.stringify({ ...published, children: undefined })}; focus events: ${JSON.stringify(pageEvents(beforeSpace))}`)
    assert.deepEqual(pageEvents(beforeSpace).filter(isDocument), [], 'no focus event names the document')
    await main.keyboard.press('Escape')

    await showSettings(main)
    const runAtStartup = main.getByRole('checkbox', { name: 'Run at Startup' })
    await runAtStartup.waitFor()
    const toField = focus.mark()
    await main.locator('.shortcut-input').focus()
    await focus.waitFor(toField, (e) => e.type === 'focus:' && e.name === 'Shortcut', 'the Shortcut field focused')
    const fromField = focus.mark()
    for (let presses = 0; presses < 3 && !(await runAtStartup.evaluate((box) => box === document.activeElement)); presses += 1) {
      await main.keyboard.press('Tab')
    }
    const reached = await focus.waitFor(fromField, (e) => e.type === 'focus:' && e.name === 'Run at Startup', 'a focus event on "Run at Startup" after Tab from the Shortcut field')
    console.log(`Tab from the Shortcut field: ${JSON.stringify(pageEvents(fromField))}`)
    assert.equal(reached.role, 'check box')
  } finally {
    await desktop.stop()
    await x.stop()
    home.remove()
  }
})

const PAGE_VARIABLE = 'QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY'

/** The values of the page variable that the engine's processes started with (absent: undefined). */
function pageVariableOfEngine(engine) {
  const started = engine.started()
  assert.ok(started.length > 0, 'no engine process was started through the recorder')
  return [...new Set(started.map((environment) => environment.get(PAGE_VARIABLE)))]
}

// With the switch off Qt's bridge never joins the bus, so the bus alone would show no page tree
// whatever the program decided: the engine's own environment says what it was given.
test("the desktop's accessibility switch off: the engine starts without its page tree, and no page tree reaches the bus", async () => {
  const home = makeHome()
  const engine = recordEngineEnvironments(home)
  const desktop = await startOnDesktop(home, false, undefined, engine.env)
  try {
    await desktop.app.main.getByLabel('Email').waitFor({ timeout: 20000 })
    assert.deepEqual(pageVariableOfEngine(engine), [undefined], `the engine started with ${PAGE_VARIABLE}`)
    const tree = await desktop.readTree()
    assert.deepEqual(findNodes(tree, (node) => node.role === 'document web' && node.children?.length > 0), [])
  } finally {
    await desktop.stop()
    home.remove()
  }
})

// The engine takes the variable's presence for on, so a user's "0" or empty one is taken out
// before it starts; with nothing set the program turns it on for the desktop's switch.
for (const { name, value, engineGets } of [
  { name: '"0"', value: '0', engineGets: undefined },
  { name: 'empty', value: '', engineGets: undefined },
  { name: 'unset', value: undefined, engineGets: '1' },
]) {
  const pageTree = engineGets !== undefined
  test(`the desktop's accessibility switch on and the user's ${PAGE_VARIABLE} ${name}: the engine starts ${pageTree ? 'with' : 'without'} its page tree, and the bus shows ${pageTree ? 'it' : 'none'}`, async () => {
    const home = makeHome()
    const engine = recordEngineEnvironments(home)
    const desktop = await startOnDesktop(home, true, undefined, { ...engine.env, [PAGE_VARIABLE]: value })
    try {
      await desktop.app.main.getByLabel('Email').waitFor({ timeout: 20000 })
      assert.deepEqual(pageVariableOfEngine(engine), [engineGets])
      // Qt's bridge is on the bus with the main window's document, whether or not it has a tree.
      const tree = await desktop.tree((found) => findNodes(found, (node) => node.role === 'document web').length > 0 && found, "the main window's document")
      const withTree = (found) => findNodes(found, (node) => node.role === 'document web' && node.children?.length > 0)
      if (pageTree) await desktop.tree((found) => named(found, isField, 'Email'), 'the sign-in page\'s "Email" entry')
      else assert.deepEqual(withTree(tree), [], 'a document with a page tree')
    } finally {
      await desktop.stop()
      home.remove()
    }
  })
}
