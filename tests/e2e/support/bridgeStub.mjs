// A stand-in for the host bridge that records what the page asks of it. Installed with
// addInitScript, so it is in place before any page script runs, as the real bridge is.
// A test sets `refusals[key]` to reject a command, or `answers[key]` to a value (or a function
// of the arguments giving the value or a promise of it) to answer one; every other call gets null.
// `answers.listen` (a function of {event}) can hold a listen call's answer until its promise settles.
export function installBridgeStub() {
  const state = { calls: [], listeners: [], refusals: {}, answers: {}, nextListenerId: 1 }
  window.__bridge = state
  window.nativeBridge = {
    invoke(key, args) {
      state.calls.push({ key, args: args === undefined ? null : JSON.parse(JSON.stringify(args)) })
      if (key in state.refusals) return Promise.reject(state.refusals[key])
      if (key in state.answers) {
        const answer = state.answers[key]
        return Promise.resolve(typeof answer === 'function' ? answer(args) : answer)
      }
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
  }
  // The host delivering an event to this page.
  window.__bridgeDeliver = (event, payload) => {
    const targets = state.listeners.filter((listener) => listener.event === event)
    for (const listener of targets) listener.callback({ event, payload })
    return targets.length
  }
}
