// Parts of the client core that hold per-session state (the AI stores, the reconnect probe)
// register here to be reset whenever the session is cleared, in registration order.

const clearedListeners = []

export function onSessionCleared(listener) {
  clearedListeners.push(listener)
  return () => {
    const index = clearedListeners.indexOf(listener)
    if (index >= 0) clearedListeners.splice(index, 1)
  }
}

export function notifySessionCleared() {
  for (const listener of [...clearedListeners]) {
    try {
      listener()
    } catch (error) {
      console.error(error)
    }
  }
}
