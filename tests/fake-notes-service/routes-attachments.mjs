// Attachment uploads and downloads: multipart uploads are kept (name, type, bytes) and served
// back, with a token or, under the public path, without one, and deleted by their owner.
import { error, noContent, reply, route } from './routes.mjs'

const PUBLIC = { signedIn: false }

/** The parts of a multipart/form-data body: {name, filename, type, bytes} each. */
export function parseMultipart(contentType, body) {
  const boundary = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType ?? '')
  if (!boundary) return []
  const delimiter = Buffer.from(`--${boundary[1] ?? boundary[2]}`)
  const parts = []
  let start = body.indexOf(delimiter)
  while (start >= 0) {
    const next = body.indexOf(delimiter, start + delimiter.length)
    if (next < 0) break
    // Each part: CRLF, headers, a blank line, the bytes, CRLF before the next delimiter.
    const part = body.subarray(start + delimiter.length + 2, next - 2)
    const headerEnd = part.indexOf('\r\n\r\n')
    if (headerEnd >= 0) {
      const headers = part.subarray(0, headerEnd).toString('utf8')
      const disposition = /content-disposition:[^\r\n]*/i.exec(headers)?.[0] ?? ''
      parts.push({
        name: /\bname="([^"]*)"/i.exec(disposition)?.[1] ?? null,
        filename: /\bfilename="([^"]*)"/i.exec(disposition)?.[1] ?? null,
        type: /content-type:\s*([^\r\n]+)/i.exec(headers)?.[1]?.trim() ?? 'application/octet-stream',
        bytes: part.subarray(headerEnd + 4),
      })
    }
    start = next
  }
  return parts
}

function upload(ctx) {
  const note = ctx.data.notes.get(ctx.params.id)
  if (!note || note.user_id !== ctx.user.id || note.deleted_at) return error(404, 'Note not found')
  const parts = parseMultipart(ctx.headers['content-type'], ctx.rawBody)
  const file = parts.find((part) => part.name === 'file' && part.filename !== null)
  if (!file) return error(400, 'A file is required under "file"')
  return reply(201, ctx.data.addAttachment(note.id, { filename: file.filename, mimeType: file.type, bytes: file.bytes }))
}

function contents(ctx, { signedIn }) {
  const attachment = ctx.data.attachments.get(ctx.params.id)
  const bytes = ctx.data.attachmentBytes.get(ctx.params.id)
  const owner = attachment && ctx.data.notes.get(attachment.noteId)
  if (!attachment || !bytes || (signedIn && owner?.user_id !== ctx.user.id)) return error(404, 'Attachment not found')
  const servedAs = ctx.data.attachmentServedTypes.get(attachment.id) ?? attachment.mime_type
  return { status: 200, body: bytes, contentType: servedAs }
}

function remove(ctx) {
  const attachment = ctx.data.attachments.get(ctx.params.id)
  const owner = attachment && ctx.data.notes.get(attachment.noteId)
  if (!attachment || owner?.user_id !== ctx.user.id) return error(404, 'Attachment not found')
  ctx.data.attachments.delete(attachment.id)
  ctx.data.attachmentBytes.delete(attachment.id)
  ctx.data.attachmentServedTypes.delete(attachment.id)
  return noContent()
}

export const attachmentRoutes = [
  route('POST', '/api/notes/:id/attachments', upload),
  route('GET', '/api/attachments/:id', (ctx) => contents(ctx, { signedIn: true })),
  route('DELETE', '/api/attachments/:id', remove),
  route('GET', '/api/public/attachments/:id', (ctx) => contents(ctx, { signedIn: false }), PUBLIC),
]
