// Routes the page's window.alert and window.confirm to the host's message boxes, which do
// not hold up the page: alert returns at once, confirm answers a promise of true or false.
(function () {
  'use strict'
  const bridge = window.nativeBridge
  if (!bridge) return
  const text = (args) => (args.length === 0 ? '' : String(args[0]))

  window.alert = function alert() {
    // Nobody waits for an alert, so a refusal has nobody to tell.
    bridge.invoke('plugin:dialog|message', { message: text(arguments) }).catch(() => {})
  }
  window.confirm = function confirm() {
    return bridge.invoke('plugin:dialog|confirm', { message: text(arguments) })
  }
})()
