import { TextSelection } from '@tiptap/pm/state'

/**
 * ProseMirror's `handleKeyPress`: a typed character goes into the document as a transaction
 * instead of through Chromium's own typing. Chromium's typing command walks the editable text
 * around the caret, which costs more the longer the note (hundreds of milliseconds a key at the
 * end of a 1 MB note); a transaction changes one text node. It runs the `handleTextInput` props
 * first, as ProseMirror does for text it reads back from the page, so input rules still apply.
 * Composition (IME), keys inside a node view's own fields and any selection that is not text
 * are left to the usual path.
 */
export function insertTypedText(view, event) {
  if (view.composing || event.isComposing || event.target !== view.dom) return false
  const { selection } = view.state
  if (!(selection instanceof TextSelection) || !selection.$from.sameParent(selection.$to)) return false
  if (!selection.$from.parent.inlineContent) return false
  const text = String.fromCharCode(event.charCode)
  if (/[\r\n]/.test(text)) return false
  const { from, to } = selection
  const typed = () => view.state.tr.insertText(text).scrollIntoView()
  if (!view.someProp('handleTextInput', (handle) => handle(view, from, to, text, typed))) view.dispatch(typed())
  return true
}
