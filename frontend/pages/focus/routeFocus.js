// Where the focus goes when a route shows another page: to the new page's main heading, else to
// its first field, as soon as the page shows it. Left alone, it would stay on the body of the
// document (the control that had it went with the old page), where a screen reader says nothing
// and the next Tab starts from the top.

const FIELD = 'input:not([type="hidden"]):not([disabled]), textarea:not([disabled])'

const shown = (element) => element.getClientRects().length > 0

/** The element of `page` that takes the focus, once it is shown; a heading gets a tabindex. */
export function pageFocusTarget(page) {
  const heading = page.querySelector('h1')
  if (heading && shown(heading)) {
    if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1
    return heading
  }
  return [...page.querySelectorAll(FIELD)].find(shown) ?? null
}

/**
 * Focuses the target of the page that `pageElement()` answers as soon as there is one. Gives up
 * when anything else takes the focus first (the page itself, the user) or the user clicks;
 * answers the function that gives up too.
 */
function focusWhenShown(pageElement) {
  let observer = null
  const stop = () => {
    observer?.disconnect()
    observer = null
    document.removeEventListener('focusin', stop, true)
    document.removeEventListener('pointerdown', stop, true)
  }
  const attempt = () => {
    const page = pageElement()
    if (!(page instanceof Element)) return false
    const target = pageFocusTarget(page)
    if (!target) return false
    stop()
    target.focus({ preventScroll: true })
    return true
  }
  document.addEventListener('focusin', stop, true)
  document.addEventListener('pointerdown', stop, true)
  if (!attempt()) {
    // Pages show their content when its data is in (a note after its load): watch until then.
    observer = new MutationObserver(() => void attempt())
    observer.observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ['style', 'class', 'hidden'] })
  }
  return stop
}

/**
 * After every navigation that shows another page (another route record at the deepest level:
 * the first page at start, sign-in, sign-out, Settings), not after one that only changes the
 * parameters of the same page.
 */
export function installRouteFocus(router) {
  let giveUp = () => {}
  router.afterEach((to, from, failure) => {
    if (failure) return
    const page = to.matched.at(-1)
    if (!page || page === from.matched.at(-1)) return
    giveUp()
    // The new page is rendered after this hook; its instance is there from then on.
    giveUp = focusWhenShown(() => page.instances.default?.$el)
  })
}
