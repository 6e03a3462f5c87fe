// The same account's other device (a phone): it changes a note through the notes service's API,
// with the version it reads first, as a second client of the service would. Its requests carry
// the header "X-Device: phone", so that a test can tell them from the program's in the log.

export const isFromOtherDevice = (request) => request.headers['x-device'] === 'phone'

/** Changes note `id` of `account` on `service` to `fields`; answers the service's record. */
export async function changeOnOtherDevice(service, account, id, fields) {
  const session = service.data.issueSession(account.user, { deviceName: 'Phone', deviceType: 'mobile' })
  const headers = { Authorization: `Bearer ${session.access_token}`, 'Content-Type': 'application/json', 'X-Device': 'phone' }
  const current = await (await fetch(`${service.url}/api/notes/${id}`, { headers })).json()
  const answer = await fetch(`${service.url}/api/notes/${id}`, { method: 'PUT', headers, body: JSON.stringify({ ...fields, version: current.version }) })
  if (answer.status !== 200) throw new Error(`The other device's change was answered ${answer.status}`)
  return answer.json()
}
