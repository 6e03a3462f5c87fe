import { expect, test } from 'vitest'
import { createChannel, invoke } from '../../frontend/core/nativeBridge.js'

test('without a host a channel is inert and its command fails with a clear text', async () => {
  const channel = createChannel(() => {
    throw new Error('never called')
  })
  expect(JSON.stringify({ onEvent: channel })).toBe('{"onEvent":null}')
  expect(() => channel.close()).not.toThrow()
  await expect(invoke('plugin:updater|download_and_install', { onEvent: channel })).rejects.toBe(
    'The Velnor host is not available in this window (plugin:updater|download_and_install)',
  )
})
