// A stand-in for the host bridge that records what the page asks of it. Installed with
// addInitScript, so it is in place before any page script runs, as the real bridge is.
// A test sets `refusals[key]` to reject a command, or `answers[key]` to a value (or a function
// of the arguments giving the value or a promise of it) to answer one; every other call gets null.
// `__bridgeChannelSend(channel, message)` is the host writing to a channel the page passed.
// `answers.listen` (a function of {event}) can hold a listen call's answer until its promise settles.
// Without either, text files written go to `files` (path to text) and are read back from there,
// and the save and open dialogs answer the next entry of `dialogs` (a path, or null for cancel).
export function installBridgeStub() {
  const state = { calls: [], listeners: [], refusals: {}, answers: {}, nextListenerId: 1, channels: {}, nextChannelId: 1, files: {}, dialogs: [] }
  const builtIn = {
    'plugin:fs|write_text_file': (args) => {
      state.files[args.path] = args.contents
      return null
    },
    'plugin:fs|read_text_file': (args) => (args.path in state.files ? state.files[args.path] : null),
    'plugin:dialog|save': () => (state.dialogs.length > 0 ? state.dialogs.shift() : null),
    'plugin:dialog|open': () => (state.dialogs.length > 0 ? state.dialogs.shift() : null),
  }
  window.__bridge = state
  window.nativeBridge = {
    invoke(key, args) {
      state.calls.push({ key, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) })
      if (key in state.refusals) return Promise.reject(state.refusals[key])
      if (key in state.answers) {
        const answer = state.answers[key]
        return Promise.resolve(typeof answer === 'function' ? answer(args) : answer)
      }
      if (key in builtIn && args) return Promise.resolve(builtIn[key](args))
      return Promise.resolve(null)
    },
    listen(event, callback) {
      const id = state.nextListenerId++
      state.listeners.push({ id, event, callback })
      state.calls.push({ key: 'listen', args: { event } })
      const unlisten = () => {
        state.listeners = state.listeners.filter((listener) => listener.id !== id)
        state.calls.push({ key: 'unlisten', args: { event } })
      }
      const answer = state.answers.listen
      if (typeof answer === 'function') return Promise.resolve(answer({ event })).then(() => unlisten)
      return Promise.resolve(unlisten)
    },
    emit(event, payload) {
      state.calls.push({ key: 'emit', args: { event, payload } })
      return Promise.resolve(null)
    },
    createChannel(onMessage) {
      const id = state.nextChannelId++
      state.channels[id] = onMessage
      return Object.freeze({
        id,
        toJSON: () => `__CHANNEL__:${id}`,
        close: () => {
          delete state.channels[id]
        },
      })
    },
  }
  // Takes the channel object, its id or its argument text; answers whether the page still listens.
  window.__bridgeChannelSend = (channel, message) => {
    const id = typeof channel === 'object' ? channel.id : Number(String(channel).replace('__CHANNEL__:', ''))
    const onMessage = state.channels[id]
    if (onMessage) onMessage(message)
    return Boolean(onMessage)
  }
  // The host delivering an event to this page.
  window.__bridgeDeliver = (event, payload) => {
    const targets = state.listeners.filter((listener) => listener.event === event)
    for (const listener of targets) listener.callback({ event, payload })
    return targets.length
  }
}

/** The calls in `calls` (as the stub records them) but the page's own about its storage and its journal. */
export const withoutPageStorageCalls = (calls) =>
  calls.filter(
    (call) => call.key !== 'plugin:page-storage|status' && !call.key.startsWith('plugin:journal|') && !(call.key === 'listen' && call.args?.event === 'page-storage'),
  )
