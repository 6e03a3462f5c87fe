// What a quick-note page shows of a kept draft: its text area's text, whether all of it is
// selected (so that typing replaces it) and whether it has the focus.
export const shownDraft = (page, selector) =>
  page.locator(selector).evaluate((field) => ({
    text: field.value,
    selected: field.value !== '' && field.selectionStart === 0 && field.selectionEnd === field.value.length,
    focused: document.activeElement === field,
  }))

export const DRAFT = 'Teh quick brwon fox'
