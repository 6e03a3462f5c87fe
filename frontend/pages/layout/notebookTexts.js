/** The question before a notebook goes, naming how many notes go with it. */
export function deleteNotebookQuestion(notebook, noteCount) {
  const name = `"${notebook.title || 'notebook'}"`
  return noteCount > 0 ? `Delete ${name} and its ${noteCount} note(s)?` : `Delete ${name}?`
}
