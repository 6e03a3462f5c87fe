// The one way the front end reaches the host. Inside Velnor every page gets `window.nativeBridge`
// before its scripts run; in a plain browser there is none, and calls fail with a clear text.

export const BRIDGE_MISSING = 'The Velnor host is not available in this window'

const bridge = () => (typeof window !== 'undefined' ? window.nativeBridge : undefined)

export const hasNativeBridge = () => Boolean(bridge())

/** Calls a host command (arguments as the command takes them); rejects with the host's error text. */
export function invoke(key, args) {
  const host = bridge()
  if (!host) return Promise.reject(`${BRIDGE_MISSING} (${key})`)
  try {
    return Promise.resolve(host.invoke(key, args))
  } catch (error) {
    return Promise.reject(error)
  }
}

/** Listens for a host event; answers the function that stops listening (a no-op without host). */
export async function listen(event, callback) {
  const host = bridge()
  if (!host) return () => {}
  const unlisten = await host.listen(event, callback)
  return typeof unlisten === 'function' ? unlisten : () => {}
}

/**
 * A channel for a command that streams messages back while it runs (pass it as an argument).
 * `onMessage` gets each message in order; `close()` stops them. Without a host the channel is
 * inert: the command it goes with fails anyway.
 */
export function createChannel(onMessage) {
  const host = bridge()
  if (host && typeof host.createChannel === 'function') return host.createChannel(onMessage)
  return Object.freeze({ id: 0, toJSON: () => null, close() {} })
}
