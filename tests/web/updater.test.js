import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { PROGRAM_VERSION } from '../support/programVersion.mjs'
import { StorageKeys } from '../../frontend/core/storage.js'

// A fake host: `answers[key]` is a value or a function of the arguments; `refusals[key]` rejects.
// `createChannel` keeps the page's callbacks so an answer can stream progress through them.
function installHost() {
  const host = { calls: [], answers: {}, refusals: {}, channels: new Map() }
  window.nativeBridge = {
    invoke(key, args) {
      host.calls.push({ key, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) })
      if (key in host.refusals) return Promise.reject(host.refusals[key])
      const answer = host.answers[key]
      return Promise.resolve(typeof answer === 'function' ? answer(args) : (answer ?? null))
    },
    createChannel(onMessage) {
      const id = host.channels.size + 1
      host.channels.set(id, onMessage)
      return { id, toJSON: () => `__CHANNEL__:${id}`, close: () => host.channels.delete(id) }
    },
  }
  return host
}

const release = (version) => ({ rid: 7, currentVersion: '0.1.9', version, date: null, body: 'notes', rawJson: {} })

let host
let logs
// A page load: fresh modules, so the shared flags start from their initial values.
async function loadPage() {
  vi.resetModules()
  return import('../../frontend/core/updater.js')
}

beforeEach(() => {
  localStorage.clear()
  host = installHost()
  logs = []
  for (const level of ['log', 'warn', 'error'])
    vi.spyOn(console, level).mockImplementation((...args) => logs.push([level, ...args]))
})

afterEach(() => {
  vi.restoreAllMocks()
  vi.useRealTimers()
  delete window.nativeBridge
})

// Answers download_and_install by sending `events` through its channel, then settling.
function streamInstall(events, { refuse } = {}) {
  host.answers['plugin:updater|download_and_install'] = (args) => {
    for (const event of events) host.channels.get(args.onEvent.id)(event)
    return refuse ? Promise.reject(refuse) : null
  }
}

test('a check that finds a release logs, shows it and keeps its id for the install', async () => {
  const { useUpdater } = await loadPage()
  host.answers['plugin:updater|check'] = release('0.2.0')
  const updater = useUpdater()
  expect(await updater.checkForUpdate()).toBe('available')
  expect(updater.updateAvailable.value).toBe(true)
  expect(updater.latestVersion.value).toBe('0.2.0')
  expect(updater.dismissed.value).toBe(false)
  expect(host.calls[0]).toEqual({ key: 'plugin:updater|check', args: null })
  expect(logs).toEqual([
    ['log', `[updater] Checking for updates... current version: ${PROGRAM_VERSION}`],
    ['log', '[updater] Update available: 0.2.0'],
  ])

  await updater.downloadAndInstall()
  const install = host.calls.find((call) => call.key === 'plugin:updater|download_and_install')
  expect(install.args).toEqual({ onEvent: '__CHANNEL__:1', rid: 7 })
})

test('no release after one was found: the offer goes, the version and handle stay', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  host.answers['plugin:updater|check'] = null
  expect(await updater.checkForUpdate()).toBe('none')
  expect(updater.updateAvailable.value).toBe(false)
  expect(updater.latestVersion.value).toBe('0.2.0')
  expect(logs.at(-1)).toEqual(['log', '[updater] No update available'])
})

test('a failed check is logged as a warning, answers "failed" and changes nothing', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  host.refusals['plugin:updater|check'] = 'Could not fetch a valid release JSON from the remote'
  await expect(updater.checkForUpdate()).resolves.toBe('failed')
  expect(updater.updateAvailable.value).toBe(true)
  expect(updater.latestVersion.value).toBe('0.2.0')
  expect(logs.at(-1)).toEqual([
    'warn',
    '[updater] Update check failed:',
    'Could not fetch a valid release JSON from the remote',
  ])
})

test('without a host the check fails quietly instead of raising', async () => {
  delete window.nativeBridge
  const { useUpdater } = await loadPage()
  await expect(useUpdater().checkForUpdate()).resolves.toBe('failed')
})

test('downloadAndInstall before any successful check calls nothing', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.refusals['plugin:updater|check'] = 'offline'
  await updater.checkForUpdate()
  await updater.downloadAndInstall()
  expect(host.calls.map((call) => call.key)).toEqual(['plugin:updater|check'])
  expect(updater.downloading.value).toBe(false)
})

test.each([
  ['1 000, 2 000, 3 000 bytes of 12 000', 12000, [1000, 2000, 3000], [8, 25, 50]],
  ['the rest of the package', 12000, [6000, 6000], [50, 100]],
  ['more bytes than announced', 1000, [800, 400], [80, 100]],
  ['no contentLength', undefined, [1000, 2000], [0, 0]],
  ['a contentLength of 0', 0, [1000], [0]],
])('progress with %s', async (_name, contentLength, chunks, expected) => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  const seen = []
  host.answers['plugin:updater|download_and_install'] = (args) => {
    const send = host.channels.get(args.onEvent.id)
    send({ event: 'Started', data: contentLength === undefined ? {} : { contentLength } })
    for (const chunkLength of chunks) {
      send({ event: 'Progress', data: { chunkLength } })
      seen.push(updater.downloadProgress.value)
    }
    expect(updater.downloading.value).toBe(true)
    send({ event: 'Finished' })
    seen.push(updater.downloadProgress.value)
    return null
  }
  await updater.downloadAndInstall()
  expect(seen).toEqual([...expected, 100])
})

test('a second download and install starts progress from 0 again', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  streamInstall([{ event: 'Started', data: { contentLength: 10 } }, { event: 'Progress', data: { chunkLength: 5 } }], {
    refuse: 'connection dropped',
  })
  await updater.downloadAndInstall()
  expect(updater.downloadProgress.value).toBe(50)
  let atStart
  host.answers['plugin:updater|download_and_install'] = () => {
    atStart = updater.downloadProgress.value
    return null
  }
  await updater.downloadAndInstall()
  expect(atStart).toBe(0)
})

test('an install that settles marks this instance downloaded, sets installing and restarts', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  let installingAtRestart
  host.answers['plugin:process|restart'] = () => {
    installingAtRestart = updater.installing.value
    return null
  }
  streamInstall([{ event: 'Finished' }])
  await updater.downloadAndInstall()
  expect(host.calls.map((call) => call.key)).toEqual([
    'plugin:updater|check',
    'plugin:updater|download_and_install',
    'plugin:process|restart',
  ])
  expect(installingAtRestart).toBe(true)
  expect(updater.downloading.value).toBe(false)
  expect(updater.downloaded.value).toBe(true)
})

test('a refused restart is logged, installing turns false and downloaded stays for "Restart Now"', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  host.refusals['plugin:process|restart'] = 'no restart here'
  await updater.downloadAndInstall()
  expect(updater.installing.value).toBe(false)
  expect(updater.downloaded.value).toBe(true)
  expect(logs.at(-1)).toEqual(['error', 'Auto-relaunch failed, user needs to restart manually:', 'no restart here'])
})

test('a failed install is logged, offers the update again and restarts nothing', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  host.refusals['plugin:updater|download_and_install'] = 'signature verification failed'
  await updater.downloadAndInstall()
  expect(logs.at(-1)).toEqual(['error', 'Update failed:', 'signature verification failed'])
  expect(updater.downloading.value).toBe(false)
  expect(updater.downloaded.value).toBe(false)
  expect(updater.installing.value).toBe(false)
  expect(updater.updateAvailable.value).toBe(true)
  expect(host.calls.some((call) => call.key === 'plugin:process|restart')).toBe(false)
})

test('dismissing stores the version; a check of the same version after a reload stays hidden', async () => {
  let { useUpdater } = await loadPage()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await useUpdater().checkForUpdate()
  useUpdater().dismiss()
  expect(localStorage.getItem(StorageKeys.updateDismissedVersion)).toBe('0.2.0')

  ;({ useUpdater } = await loadPage())
  const updater = useUpdater()
  await updater.checkForUpdate()
  expect(updater.updateAvailable.value).toBe(true)
  expect(updater.dismissed.value).toBe(true)

  updater.undismiss()
  expect(localStorage.getItem(StorageKeys.updateDismissedVersion)).toBe(null)
  await updater.checkForUpdate()
  expect(updater.dismissed.value).toBe(false)
})

test('a newer release than the dismissed one shows its banner again', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await updater.checkForUpdate()
  updater.dismiss()
  host.answers['plugin:updater|check'] = release('0.2.1')
  await updater.checkForUpdate()
  expect(updater.latestVersion.value).toBe('0.2.1')
  expect(updater.dismissed.value).toBe(false)
})

test('dismissing before any release hides the banner but stores nothing', async () => {
  const { useUpdater } = await loadPage()
  const updater = useUpdater()
  updater.dismiss()
  expect(updater.dismissed.value).toBe(true)
  expect(localStorage.getItem(StorageKeys.updateDismissedVersion)).toBe(null)
})

test('a second instance shares the flags but starts with downloaded false', async () => {
  const { useUpdater } = await loadPage()
  const first = useUpdater()
  host.answers['plugin:updater|check'] = release('0.2.0')
  await first.checkForUpdate()
  host.refusals['plugin:process|restart'] = 'no restart here'
  await first.downloadAndInstall()
  const second = useUpdater()
  expect(second.updateAvailable.value).toBe(true)
  expect(second.latestVersion.value).toBe('0.2.0')
  expect(first.downloaded.value).toBe(true)
  expect(second.downloaded.value).toBe(false)
})
