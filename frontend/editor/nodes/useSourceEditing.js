import { ref, watch } from 'vue'

/**
 * The editing state shared by the formula and diagram views: the working text, the editing flag
 * (on from the start for an empty source), save, cancel and the keys of the text area.
 */
export function useSourceEditing({ props, attribute, field, onSaved, onOutsideChange }) {
  const stored = () => props.node.attrs[attribute] ?? ''
  const working = ref(stored())
  const editing = ref(stored() === '')

  function startEditing() {
    editing.value = true
    setTimeout(() => field.value?.focus(), 0)
  }

  function save() {
    if (!editing.value) return
    const source = working.value
    props.updateAttributes({ [attribute]: source })
    editing.value = false
    onSaved(source)
  }

  function cancel() {
    working.value = stored()
    editing.value = false
  }

  // Ctrl+Enter or Cmd+Enter saves, Escape cancels.
  function onKeydown(event) {
    if (event.key === 'Enter' && (event.ctrlKey || event.metaKey)) {
      event.preventDefault()
      save()
    } else if (event.key === 'Escape') {
      event.preventDefault()
      cancel()
    }
  }

  // Undo or new content changed the source.
  watch(stored, (source) => {
    if (source === working.value) return
    working.value = source
    onOutsideChange(source)
  })

  return { working, editing, startEditing, save, cancel, onKeydown }
}
