// What of the save state is spoken: a change that was not saved, and "Saved" once such a change
// is saved after all; not the "Saving" and "Saved" of every pause in typing, which the badge shows.

/**
 * The next state of the rule after the badge turned to `kind` ("saving", "saved", "failed" or
 * none): `unsaved` whether a change is still not saved, `say` the text to speak or null (a
 * failure's text is spoken by its own line).
 */
export function nextSaveAnnouncement(unsaved, kind) {
  if (kind === 'failed') return { unsaved: true, say: null }
  if (kind === 'saved' && unsaved) return { unsaved: false, say: 'Saved' }
  return { unsaved, say: null }
}
