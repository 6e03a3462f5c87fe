// A stand-in for the host bridge that records what the page asks of it. Installed with
// addInitScript, so it is in place before any page script runs, as the real bridge is.
// A test sets `refusals[key]` to reject a command, or `answers[key]` to a value (or a function
// of the arguments giving the value or a promise of it) to answer one; every other call gets null.
// Without either, text files written go to `files` (path to text) and are read back from there,
// and the save and open dialogs answer the next entry of `dialogs` (a path, or null for cancel).
export function installBridgeStub() {
  const state = { calls: [], listeners: [], refusals: {}, answers: {}, nextListenerId: 1, files: {}, dialogs: [] }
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
      return Promise.resolve(() => {
        state.listeners = state.listeners.filter((listener) => listener.id !== id)
        state.calls.push({ key: 'unlisten', args: { event } })
      })
    },
    emit(event, payload) {
      state.calls.push({ key: 'emit', args: { event, payload } })
      return Promise.resolve(null)
    },
  }
  // The host delivering an event to this page.
  window.__bridgeDeliver = (event, payload) => {
    const targets = state.listeners.filter((listener) => listener.event === event)
    for (const listener of targets) listener.callback({ event, payload })
    return targets.length
  }
}
