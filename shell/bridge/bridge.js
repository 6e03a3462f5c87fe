// The page end of the host bridge, injected into every page of the program's windows
// before any page script runs. The host fills in this run's invoke key; pages never see
// it, and a call without it gets no answer. The host gives each document an id when its
// bridge connects; a reply or event for another document is not this document's.
(function () {
  'use strict'
  // Once per document is the host's rule. Should the script run again in the same document,
  // the bridge the page holds stays, with its calls and listeners, and the run says so; a
  // nativeBridge that is not one of these still fails below.
  const brand = Symbol.for('velnor.nativeBridge')
  if (window.nativeBridge?.[brand] === true) {
    console.warn('The page bridge ran again in this document; the first one stays.')
    return
  }
  const invokeKey = '__VELNOR_IPC_INVOKE_KEY__'
  const pending = new Map()
  const handlers = new Map()
  const channels = new Map()
  const queued = []
  let nextCallId = 1
  let nextHandlerId = 1
  let nextChannelId = 1
  let endpoint = null
  let documentId = 0

  function send(id, key, args) {
    endpoint.invoke(invokeKey, documentId, id, key, args === undefined ? {} : args)
  }

  function invoke(key, args) {
    return new Promise((resolve, reject) => {
      const id = nextCallId++
      pending.set(id, { resolve, reject })
      if (endpoint) send(id, String(key), args)
      else queued.push([id, String(key), args])
    })
  }

  function onReply(message) {
    if (message.document !== documentId) return
    const call = pending.get(message.id)
    if (!call) return
    pending.delete(message.id)
    if (message.ok) call.resolve(message.value === undefined ? null : message.value)
    else call.reject(message.error)
  }

  function onEvent(message) {
    if (message.document !== documentId) return
    const handler = handlers.get(message.handler)
    if (handler) handler({ event: message.event, id: message.id, payload: message.payload })
  }

  async function listen(event, callback) {
    const handler = nextHandlerId++
    handlers.set(handler, callback)
    let eventId
    try {
      eventId = await invoke('plugin:event|listen', { event, handler })
    } catch (error) {
      handlers.delete(handler)
      throw error
    }
    return () => {
      handlers.delete(handler)
      return invoke('plugin:event|unlisten', { event, eventId })
    }
  }

  function emit(event, payload) {
    return invoke('plugin:event|emit', { event, payload: payload === undefined ? null : payload })
  }

  // A command argument through which the host streams messages back to this document. It
  // travels as its id; the host sends to it only while this document lives.
  function createChannel(onMessage) {
    const id = nextChannelId++
    channels.set(id, onMessage)
    return Object.freeze({
      id,
      toJSON: () => '__CHANNEL__:' + id,
      close: () => {
        channels.delete(id)
      },
    })
  }

  function onChannelMessage(message) {
    const onMessage = channels.get(message.channel)
    if (onMessage) onMessage(message.payload)
  }

  function connect() {
    if (typeof qt === 'undefined' || !qt.webChannelTransport) {
      setTimeout(connect, 0)
      return
    }
    // eslint-disable-next-line no-undef
    new QWebChannel(qt.webChannelTransport, (channel) => {
      const host = channel.objects.velnorBridge
      host.begin_document(invokeKey, (id) => {
        documentId = id
        endpoint = host
        endpoint.reply.connect(onReply)
        endpoint.event.connect(onEvent)
        if (channel.objects.velnorChannels) channel.objects.velnorChannels.message.connect(onChannelMessage)
        for (const [callId, key, args] of queued.splice(0)) send(callId, key, args)
      })
    })
  }

  Object.defineProperty(window, 'nativeBridge', {
    value: Object.freeze({ invoke, listen, emit, createChannel, [brand]: true }),
    writable: false,
    configurable: false,
    enumerable: false,
  })
  connect()
})()
