import { readFileSync } from 'node:fs'
import { beforeAll, expect, test, vi } from 'vitest'
import { createChannel } from '../../frontend/core/nativeBridge.js'

// The page script as the host injects it, over a fake QWebChannel that records what the page
// sends (serialised as the real transport does) and lets the test emit the host's signals.
const host = { sent: [], channelSignal: null, documentsBegun: 0 }

function signal() {
  const slots = []
  return { connect: (slot) => slots.push(slot), emit: (message) => slots.forEach((slot) => slot(message)) }
}

const runPageScript = () => new Function(readFileSync('shell/bridge/bridge.js', 'utf8'))()

beforeAll(async () => {
  const velnorChannels = { message: signal() }
  host.channelSignal = velnorChannels.message
  const DOCUMENT = 7
  const velnorBridge = {
    reply: signal(),
    event: signal(),
    begin_document: (_key, answer) => {
      host.documentsBegun += 1
      answer(DOCUMENT)
    },
    invoke: (key, document, id, command, args) => {
      host.sent.push({ command, args: JSON.parse(JSON.stringify(args)) })
      velnorBridge.reply.emit({ document, id, ok: true, value: null })
    },
  }
  globalThis.qt = { webChannelTransport: {} }
  globalThis.QWebChannel = function QWebChannel(_transport, ready) {
    ready({ objects: { velnorBridge, velnorChannels } })
  }
  runPageScript()
})

test('a channel travels as its id and gets its own messages in order', async () => {
  const first = []
  const second = []
  const a = createChannel((message) => first.push(message))
  const b = createChannel((message) => second.push(message))
  await window.nativeBridge.invoke('plugin:updater|download_and_install', { onEvent: a, rid: 3 })
  expect(host.sent.at(-1)).toEqual({ command: 'plugin:updater|download_and_install', args: { onEvent: `__CHANNEL__:${a.id}`, rid: 3 } })

  host.channelSignal.emit({ channel: a.id, payload: { event: 'Started', data: { contentLength: 9 } } })
  host.channelSignal.emit({ channel: b.id, payload: 'for b' })
  host.channelSignal.emit({ channel: a.id, payload: { event: 'Finished' } })
  expect(first).toEqual([{ event: 'Started', data: { contentLength: 9 } }, { event: 'Finished' }])
  expect(second).toEqual(['for b'])
})

test('a closed channel and an unknown id get nothing', () => {
  const got = []
  const channel = createChannel((message) => got.push(message))
  channel.close()
  host.channelSignal.emit({ channel: channel.id, payload: 'late' })
  host.channelSignal.emit({ channel: 999, payload: 'stray' })
  expect(got).toEqual([])
})

test('each channel has a fresh id', () => {
  const ids = [createChannel(() => {}), createChannel(() => {})].map((channel) => channel.id)
  expect(new Set(ids).size).toBe(2)
})

test('run a second time in the same document, the script keeps the first bridge and says so', async () => {
  const bridge = window.nativeBridge
  const got = []
  const channel = createChannel((message) => got.push(message))
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => {})
  try {
    runPageScript()
    expect(warn.mock.calls).toEqual([['The page bridge ran again in this document; the first one stays.']])
  } finally {
    warn.mockRestore()
  }
  expect(window.nativeBridge).toBe(bridge)
  expect(host.documentsBegun).toBe(1)
  host.channelSignal.emit({ channel: channel.id, payload: 'still open' })
  expect(got).toEqual(['still open'])
  await expect(window.nativeBridge.invoke('plugin:app|version')).resolves.toBeNull()
})
