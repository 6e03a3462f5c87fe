// Parts of the client core that hold per-session state (the AI stores, the reconnect probe)
// register here to be reset whenever the session is cleared, in registration order.
//
// The session generation counts sign-outs and changes of account: a request remembers the
// generation it was sent in, and its late answer or failure changes nothing once it has moved on.

const clearedListeners = []
let generation = 0

export const sessionGeneration = () => generation

export function advanceSessionGeneration() {
  generation += 1
}

export function onSessionCleared(listener) {
  clearedListeners.push(listener)
  return () => {
    const index = clearedListeners.indexOf(listener)
    if (index >= 0) clearedListeners.splice(index, 1)
  }
}

export function notifySessionCleared() {
  advanceSessionGeneration()
  for (const listener of [...clearedListeners]) {
    try {
      listener()
    } catch (error) {
      console.error(error)
    }
  }
}

export const KEPT_FOR_NEXT_SIGN_IN = 'Not saved: the session ended. It is sent when this account signs in again.'

/** The failure of a change whose session ended first: the change is kept for its account. */
export function keptForNextSignIn() {
  const error = new Error(KEPT_FOR_NEXT_SIGN_IN)
  error.keptForAccount = true
  return error
}

export const isKeptForNextSignIn = (error) => error?.keptForAccount === true
