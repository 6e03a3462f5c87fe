// Tells the page that it turned `state` ("hidden" or "visible"), as the browser does when its
// window is hidden or shown again. The document's own state is back afterwards.
export function turnVisibility(state) {
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => state })
  try {
    document.dispatchEvent(new Event('visibilitychange'))
  } finally {
    delete document.visibilityState
  }
}
