// Sends a click on a link that asks for a new window (target "_blank") with an http,
// https, mailto or tel address to the system's opener, instead of letting the page try to
// open a window of its own.
(function () {
  'use strict'
  const schemes = ['http://', 'https://', 'mailto:', 'tel:']

  function onClick(event) {
    // A page that handled the click itself (an editor opening its own links) is not
    // second-guessed, so a link never opens twice.
    if (event.defaultPrevented) return
    let element = event.target
    while (element && !(element instanceof HTMLAnchorElement)) element = element.parentElement
    if (!element) return
    const href = element.href
    if (href && element.target === '_blank' && schemes.some((s) => href.startsWith(s))) {
      window.nativeBridge.invoke('plugin:shell|open', { path: href }).catch(() => {})
      event.preventDefault()
    }
  }

  function attach() {
    document.body.addEventListener('click', onClick)
  }

  if (document.readyState === 'interactive' || document.readyState === 'complete') attach()
  else window.addEventListener('DOMContentLoaded', attach)
})()
