// What the note's editor asks of the notes service. The page hands these to the editor, which
// reaches no API client of its own.
import { useApi } from '../../core/api.js'
import { attachmentAddress, attachmentIdOf, attachmentsEndpoints, notesEndpoints } from '../../core/endpoints.js'
import { getServerBase } from '../../core/serverBase.js'

/**
 * An object URL of the file that an attachment address names, fetched through the signed-in
 * client; nothing for any other address or on any failure.
 */
export async function resolveAttachmentSrc(src) {
  const id = attachmentIdOf(src)
  if (!id) return null
  try {
    return URL.createObjectURL(await attachmentsEndpoints(useApi()).contents(id))
  } catch {
    return null
  }
}

/** Uploads an image as an attachment of the note; answers its address, or nothing when the reply names none. */
export async function uploadImage(noteId, file) {
  const attachment = await attachmentsEndpoints(useApi()).upload(noteId, file)
  return attachment?.id ? attachmentAddress(getServerBase(), attachment.id) : null
}

/** The notes and notebooks the service finds for a query. */
export const findNotes = (query) => notesEndpoints(useApi()).list({ search: query })
