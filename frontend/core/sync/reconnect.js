// The reconnect probe: while the notes store is offline, a health probe every 10 s; the first
// success marks the store online, shows "reconnected" for 3 s, replays the queue and then
// fetches the list. One probe loop per page, beside the store rather than in its state.

import { probeHealth } from './healthProbe.js'

export const RECONNECT_INTERVAL_MS = 10000
export const RECONNECTED_NOTICE_MS = 3000

let reconnectTimer = null
let reconnectedTimer = null
// A probe still on its way when the loop stops no longer counts.
let probeGeneration = 0

export function startReconnectInterval(store) {
  if (reconnectTimer) return
  reconnectTimer = setInterval(() => {
    void store.checkConnection()
  }, RECONNECT_INTERVAL_MS)
}

export function stopReconnectInterval(store) {
  clearInterval(reconnectTimer)
  reconnectTimer = null
  if (reconnectedTimer) {
    clearTimeout(reconnectedTimer)
    reconnectedTimer = null
    store.reconnected = false
  }
  probeGeneration += 1
  store.reconnecting = false
}

export async function checkConnection(store, serverBase) {
  if (!store.offline || store.reconnecting) return
  const generation = probeGeneration
  store.reconnecting = true
  const reachable = await probeHealth(serverBase)
  if (generation !== probeGeneration) return
  store.reconnecting = false
  if (!reachable) return

  store.offline = false
  stopReconnectInterval(store)
  store.reconnected = true
  reconnectedTimer = setTimeout(() => {
    reconnectedTimer = null
    store.reconnected = false
  }, RECONNECTED_NOTICE_MS)
  // The list is fetched after the replay, so that it already names the created notes.
  void store.syncOfflineMutations().then(() => store.fetchNotes())
}
