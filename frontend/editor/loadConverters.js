// turndown and marked are only needed once the Markdown view or an export is used, so they stay
// out of the note page's first load. A failed load is forgotten, so the next use tries again.
let loading = null

/** The converters module (its callers use `noteToMarkdown` and `createBlockRenderer`), loaded on first use. */
export function loadConverters() {
  if (!loading) {
    loading = import('./converters.js').catch((error) => {
      loading = null
      throw error
    })
  }
  return loading
}
