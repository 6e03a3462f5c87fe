// The find bar's hold on the Markdown view's field: the same contract as the editor's
// (`editorFind`), with the current match selected in the field instead of marked.
import { findMatches, matchAtOrAfter } from '../../../core/textMatches.js'
import { scrollFieldTo } from './textareaScroll.js'

export function sourceFind(field) {
  let query = ''
  let matches = []
  let current = -1
  const state = () => ({ count: matches.length, current })

  function showCurrent() {
    const match = matches[current]
    if (!match) return
    field.setSelectionRange(match.from, match.to)
    scrollFieldTo(field, match.from)
  }

  function recount(from) {
    matches = findMatches(field.value, query)
    current = matchAtOrAfter(matches, from)
  }

  return {
    state,
    search(words) {
      const was = matches[current]
      query = words
      recount(was ? was.from : field.selectionStart)
      showCurrent()
      return state()
    },
    show(index) {
      current = index
      showCurrent()
      return state()
    },
    select() {
      field.focus()
      showCurrent()
    },
    clear() {
      query = ''
      matches = []
      current = -1
    },
    // The field's text changed (typed, or the note converted as the view came on): the count
    // follows, and a first match found is shown, unless the caret is in the field.
    refresh() {
      const was = matches[current]
      recount(was ? was.from : 0)
      if (!was && document.activeElement !== field) showCurrent()
      return state()
    },
  }
}
