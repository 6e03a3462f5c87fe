// The program's own check of a form before it is sent. Forms carry `novalidate`: the engine's
// validation bubble is spoken by no screen reader and only moves the focus back to the field, so a
// field's problem is said on the form's own error line instead, as a failed submit is.

const labelOf = (field) => field.labels?.[0]?.textContent.trim() || field.getAttribute('aria-label') || 'this field'

function problemOf(field) {
  const value = field.value.trim()
  if (field.type === 'email' && (field.validity.typeMismatch || (field.required && !value))) return 'Enter a valid email address'
  // An address of another scheme is the form's own to refuse, with its own words.
  if (field.type === 'url' && (field.validity.typeMismatch || (field.required && !value))) return 'Enter a URL that starts with http:// or https://'
  if (field.required && !value) return `Enter ${labelOf(field).toLowerCase()}`
  return ''
}

/** The first problem among `form`'s fields, in their order, or '' when there is none. */
export function formProblem(form) {
  for (const field of form?.elements ?? []) {
    if (!(field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement) || field.disabled) continue
    const problem = problemOf(field)
    if (problem) return problem
  }
  return ''
}

/**
 * For a form's submit event: `showProblem(text)` with the first problem, else `submit()`.
 * Answers what either answers.
 */
export function submitChecked(event, showProblem, submit) {
  const problem = formProblem(event.currentTarget)
  return problem ? showProblem(problem) : submit()
}
