/** The attachment id in an address of the service's attachment files, or null. */
export function attachmentIdOf(src) {
  const match = /\/api\/(?:public\/)?attachments\/([0-9a-fA-F-]{36})(?:$|[?#])/.exec(String(src ?? ''))
  return match ? match[1] : null
}
