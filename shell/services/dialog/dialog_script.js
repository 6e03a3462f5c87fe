// Routes the page's window.alert to the host's message box, which does not hold up the
// page: alert returns at once. window.confirm and window.prompt stay the page's own, blocking
// and answering true or false, or the text typed (null when cancelled), which the host
// shows through the same dialogs.
(function () {
  'use strict'
  const bridge = window.nativeBridge
  if (!bridge) return
  const text = (args) => (args.length === 0 ? '' : String(args[0]))

  window.alert = function alert() {
    // Nobody waits for an alert, so a refusal has nobody to tell.
    bridge.invoke('plugin:dialog|message', { message: text(arguments) }).catch(() => {})
  }
})()
