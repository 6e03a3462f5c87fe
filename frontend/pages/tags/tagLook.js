// Shared looks of the tag panels.

/** A tag's colour, or the panel's own default for a tag without one. */
export const tagColor = (tag, fallback) => tag?.color || fallback

// The program's dialog classes on PrimeVue's dialog parts.
export const dialogPassThrough = {
  // Focusable, so that it can take the first focus in place of its hidden close button.
  root: { class: 'velnor-dialog', tabindex: '-1' },
  header: { class: 'velnor-dialog-header' },
  content: { class: 'velnor-dialog-content' },
  footer: { class: 'velnor-dialog-footer' },
  mask: { class: 'velnor-dialog-mask' },
}
