// What a page tells a screen reader when text appears. Engines announce an alert when an element
// with the alert role is created, so the record keeps, for each element added with a role
// (or given one), the role, its live setting and the text it held at that moment.

/** For `context.addInitScript`: records on `window.__announced` from the first script on. */
export function recordAnnouncements() {
  window.__announced = []
  const note = (element) => {
    if (!(element instanceof Element)) return
    for (const holder of [element, ...element.querySelectorAll('[role]')]) {
      const role = holder.getAttribute('role')
      if (!role) continue
      window.__announced.push({ role, live: holder.getAttribute('aria-live'), text: holder.textContent.trim().replace(/\s+/g, ' ') })
    }
  }
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.type === 'attributes') note(record.target)
      else record.addedNodes.forEach(note)
    }
  }).observe(document, { childList: true, subtree: true, attributes: true, attributeFilter: ['role'] })
}

/** Waits until an element with `text` has appeared with `role` holding it, and answers that record. */
export async function announced(page, role, text) {
  const handle = await page.waitForFunction(
    ([wanted, words]) => window.__announced.find((entry) => entry.role === wanted && entry.text.includes(words)),
    [role, text],
  )
  return handle.jsonValue()
}

/** The role and live setting of the nearest element with a role around the shown `text`. */
export async function regionAround(page, text) {
  const shown = page.getByText(text, { exact: true })
  await shown.waitFor()
  return shown.evaluate((element) => {
    const region = element.closest('[role]')
    return { role: region?.getAttribute('role') ?? null, live: region?.getAttribute('aria-live') ?? null }
  })
}

/** What the page has handed the host to be spoken so far (the bridge stub's record): `{ text, urgency }` each. */
export const handedToSpeak = (page) =>
  page.evaluate(() => window.__bridge.calls.filter((call) => call.key === 'plugin:screen-reader|announce').map((call) => call.args))
