// Where a published note can be read: the web front end answers on the port next to the
// service's, so a service address on ":8081" gives a link on ":3001".
const SERVICE_PORT = ':8081'
const WEB_PORT = ':3001'

/** The public link for `shareToken` with the service at `serverBase`, or '' when unpublished. */
export function publicLink(serverBase, shareToken) {
  if (!shareToken) return ''
  return `${String(serverBase ?? '').replace(SERVICE_PORT, WEB_PORT)}/public/${shareToken}`
}
