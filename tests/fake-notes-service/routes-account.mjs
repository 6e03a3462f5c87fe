// The account's own invitation, its plan and its signed-in devices.
import { error, noContent, reply, route } from './routes.mjs'
import { randomToken } from './tokens.mjs'

const INVITE_BASE = 'https://notes.velnor.example/register?invite='

const withLink = (invitation) => ({
  invitation,
  invite_link: invitation.status === 'used' ? '' : INVITE_BASE + encodeURIComponent(invitation.invite_code),
})

/** The device that the request's bearer token was issued to. */
function callerDeviceId(ctx) {
  const bearer = /^Bearer (.+)$/.exec(ctx.headers.authorization ?? '')?.[1]
  return bearer ? ctx.data.authenticate(bearer)?.deviceId : undefined
}

const account = {
  myInvitation(ctx) {
    const invitation = ctx.data.invitationOf(ctx.user.id)
    return invitation ? reply(200, withLink(invitation)) : error(404, 'No invitation yet')
  },

  createInvitation(ctx) {
    if (ctx.data.invitationOf(ctx.user.id)) return error(409, 'You have already invited someone')
    const code = randomToken().slice(0, 10).toUpperCase()
    ctx.data.setUserInvitation(ctx.user.id, { status: 'pending', invite_code: code })
    // The code also opens a registration, as the service's own codes do.
    ctx.data.invitations.set(code, { status: 'unused', invite_code: code })
    return reply(201, withLink(ctx.data.invitationOf(ctx.user.id)))
  },

  plan: (ctx) => reply(200, ctx.data.planOf(ctx.user.id)),

  devices(ctx) {
    const current = callerDeviceId(ctx)
    return reply(200, ctx.user.devices.map((device) => ({ ...device, is_current: device.id === current })))
  },

  revokeDevice(ctx) {
    const before = ctx.user.devices.length
    ctx.user.devices = ctx.user.devices.filter((device) => device.id !== ctx.params.id)
    return ctx.user.devices.length === before ? error(404, 'Device not found') : noContent()
  },
}

export const accountRoutes = [
  route('GET', '/api/invitations/user/me', account.myInvitation),
  route('POST', '/api/invitations/user/', account.createInvitation),
  route('GET', '/api/account/plan', account.plan),
  route('GET', '/api/account/devices', account.devices),
  route('DELETE', '/api/account/devices/:id', account.revokeDevice),
]
