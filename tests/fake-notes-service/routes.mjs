// The endpoints of the notes service that the front end calls, answered from NotesData.
import { randomUUID } from 'node:crypto'
import { accountRoutes } from './routes-account.mjs'
import { attachmentRoutes } from './routes-attachments.mjs'
import { randomToken } from './tokens.mjs'
import { aiRoutes } from './routes-ai.mjs'

// Declared as functions, so that route modules imported from here can use them while this one loads.
// Declared as functions so that route modules imported by this one can use them while it loads.
export function reply(status, body) {
  return { status, body }
}
export function error(status, text) {
  return reply(status, { error: text })
}
const notFound = () => error(404, 'Not found')
export function noContent() {
  return reply(204, undefined)
}
const NOTE_FIELDS = ['title', 'content', 'icon', 'cover_image', 'is_pinned', 'sort_order']

function ownNote(ctx, id = ctx.params.id) {
  const note = ctx.data.notes.get(id)
  return note && note.user_id === ctx.user.id ? note : null
}

function ownTag(ctx, id = ctx.params.id) {
  const tag = ctx.data.tags.get(id)
  return tag && tag.user_id === ctx.user.id ? tag : null
}

const touch = (record) => {
  record.updated_at = new Date().toISOString()
}

const auth = {
  login(ctx) {
    const { email, password, device_name: deviceName, device_type: deviceType } = ctx.body ?? {}
    const user = ctx.data.userByEmail(email)
    if (!user || user.password !== password) return error(401, 'Invalid email or password')
    if (user.devices.length >= user.maxDevices) {
      const token = randomToken()
      ctx.data.deviceMgmtTokens.set(token, user.id)
      return reply(403, {
        error: 'device_limit_reached',
        device_mgmt_token: token,
        devices: user.devices,
        max_devices: user.maxDevices,
      })
    }
    return reply(200, ctx.data.issueSession(user, { deviceName, deviceType }))
  },

  register(ctx) {
    const { email, password, display_name: displayName, invite_code: code } = ctx.body ?? {}
    const invitation = ctx.data.invitations.get(code)
    if (ctx.options.requireInvite && (!invitation || invitation.status === 'used')) {
      return error(400, 'Invalid or already used invite code')
    }
    if (!email || !password || password.length < 6) return error(400, 'Email and a password of at least 6 characters are required')
    if (ctx.data.userByEmail(email)) return error(409, 'Email already registered')
    if (invitation) invitation.status = 'used'
    const user = ctx.data.addUser({ email, password, displayName: displayName ?? null, verified: false })
    return reply(201, ctx.data.issueSession(user, { deviceName: ctx.body.device_name, deviceType: ctx.body.device_type }))
  },

  refresh(ctx) {
    const session = ctx.data.refreshTokens.get(ctx.body?.refresh_token)
    const user = session && ctx.data.users.get(session.userId)
    if (!user) return error(401, 'Invalid refresh token')
    ctx.data.refreshTokens.delete(ctx.body.refresh_token)
    return reply(200, ctx.data.issueSession(user, { deviceId: session.deviceId }))
  },

  revokeDevice(ctx) {
    const bearer = /^Bearer (.+)$/.exec(ctx.headers.authorization ?? '')?.[1]
    const userId = bearer && ctx.data.deviceMgmtTokens.get(bearer)
    const user = userId && ctx.data.users.get(userId)
    if (!user) return error(401, 'Invalid device management token')
    const before = user.devices.length
    user.devices = user.devices.filter((device) => device.id !== ctx.params.id)
    return user.devices.length === before ? notFound() : noContent()
  },

  me: (ctx) => reply(200, ctx.data.publicUser(ctx.user)),

  profile(ctx) {
    ctx.user.display_name = ctx.body?.display_name ?? null
    return reply(200, ctx.data.publicUser(ctx.user))
  },

  email(ctx) {
    if (ctx.body?.password !== ctx.user.password) return error(400, 'Wrong password')
    ctx.user.email = ctx.body.new_email
    ctx.user.email_verified_at = null
    return reply(200, ctx.data.publicUser(ctx.user))
  },

  password(ctx) {
    if (ctx.body?.current_password !== ctx.user.password) return error(400, 'Wrong password')
    ctx.user.password = ctx.body.new_password
    return noContent()
  },

  resendVerification: () => noContent(),

  deleteAccount(ctx) {
    if (ctx.body?.password !== ctx.user.password) return error(400, 'Wrong password')
    ctx.data.users.delete(ctx.user.id)
    return noContent()
  },

  forgotPassword(ctx) {
    if (!ctx.body?.email) return error(400, 'Email is required')
    return reply(200, {})
  },

  resetPassword(ctx) {
    const email = ctx.data.resetTokens.get(ctx.body?.token)
    const user = email && ctx.data.userByEmail(email)
    if (!user) return error(400, 'Invalid or expired reset token')
    user.password = ctx.body.new_password
    ctx.data.resetTokens.delete(ctx.body.token)
    return reply(200, {})
  },

  validateInvitation(ctx) {
    const invitation = ctx.data.invitations.get(ctx.query.code)
    return invitation && invitation.status !== 'used' ? reply(200, { valid: true }) : reply(404, { valid: false })
  },
}

const notes = {
  list(ctx) {
    let list = ctx.data.notesOf(ctx.user.id)
    if (ctx.query.parent_id) list = list.filter((note) => note.parent_id === ctx.query.parent_id)
    if (ctx.query.search) {
      const needle = ctx.query.search.toLowerCase()
      list = list.filter((note) => `${note.title} ${note.content}`.toLowerCase().includes(needle))
    }
    return reply(200, list.map((note) => ctx.data.publicNote(note)))
  },

  inbox: (ctx) => reply(200, ctx.data.publicNote(ctx.data.inboxOf(ctx.user.id))),

  trash: (ctx) =>
    reply(200, ctx.data.notesOf(ctx.user.id, { includeDeleted: true }).filter((note) => note.deleted_at).map((note) => ctx.data.publicNote(note))),

  create(ctx) {
    const body = ctx.body ?? {}
    if (body.type !== 'note' && body.type !== 'folder') return error(422, 'type must be "note" or "folder"')
    if (body.parent_id) {
      const parent = ownNote(ctx, body.parent_id)
      if (!parent || parent.deleted_at) return error(422, 'Parent notebook not found')
    }
    return reply(201, ctx.data.publicNote(ctx.data.makeNote(ctx.user.id, body)))
  },

  get(ctx) {
    const note = ownNote(ctx)
    return note && !note.deleted_at ? reply(200, ctx.data.publicNote(note)) : error(404, 'Note not found')
  },

  update(ctx) {
    const note = ownNote(ctx)
    if (!note || note.deleted_at) return error(404, 'Note not found')
    const body = ctx.body ?? {}
    if (body.version !== undefined && body.version !== note.version) {
      return reply(409, { error: 'Version conflict', current_version: note.version })
    }
    for (const field of NOTE_FIELDS) if (body[field] !== undefined) note[field] = body[field]
    note.version += 1
    touch(note)
    return reply(200, ctx.data.publicNote(note))
  },

  remove(ctx) {
    const note = ownNote(ctx)
    if (!note || note.deleted_at) return error(404, 'Note not found')
    ctx.data.trashTree(ctx.user.id, note, new Date().toISOString())
    return noContent()
  },

  move(ctx) {
    const note = ownNote(ctx)
    if (!note || note.deleted_at) return error(404, 'Note not found')
    const parentId = ctx.body?.parent_id ?? null
    if (parentId !== null && !ownNote(ctx, parentId)) return error(422, 'Parent notebook not found')
    note.parent_id = parentId
    touch(note)
    return reply(200, ctx.data.publicNote(note))
  },

  share(ctx) {
    const note = ownNote(ctx)
    if (!note || note.deleted_at) return error(404, 'Note not found')
    note.is_public = Boolean(ctx.body?.is_public)
    note.share_token = note.is_public ? (note.share_token ?? randomToken()) : null
    note.share_password = note.is_public ? (ctx.body?.share_password ?? null) : null
    note.has_share_password = Boolean(note.share_password)
    return reply(200, ctx.data.publicNote(note))
  },

  restore(ctx) {
    const note = ownNote(ctx)
    if (!note || !note.deleted_at) return error(404, 'Note not found')
    delete note.deleted_at
    return reply(200, ctx.data.publicNote(note))
  },

  removePermanently(ctx) {
    const note = ownNote(ctx)
    if (!note) return error(404, 'Note not found')
    ctx.data.notes.delete(note.id)
    ctx.data.noteTags.delete(note.id)
    return noContent()
  },

  tree(ctx) {
    const note = ownNote(ctx)
    return note ? reply(200, ctx.data.tree(ctx.user.id, note)) : error(404, 'Note not found')
  },

  tags(ctx) {
    return ownNote(ctx) ? reply(200, ctx.data.tagsOfNote(ctx.params.id).map((tag) => ctx.data.publicTag(tag))) : error(404, 'Note not found')
  },

  addTag(ctx) {
    if (!ownNote(ctx) || !ownTag(ctx, ctx.params.tagId)) return notFound()
    if (!ctx.data.noteTags.has(ctx.params.id)) ctx.data.noteTags.set(ctx.params.id, new Set())
    ctx.data.noteTags.get(ctx.params.id).add(ctx.params.tagId)
    return noContent()
  },

  removeTag(ctx) {
    ctx.data.noteTags.get(ctx.params.id)?.delete(ctx.params.tagId)
    return noContent()
  },

  attachments(ctx) {
    return reply(200, [...ctx.data.attachments.values()].filter((entry) => entry.noteId === ctx.params.id).map(({ noteId: _n, ...entry }) => entry))
  },

  publicNote(ctx) {
    const note = [...ctx.data.notes.values()].find((entry) => entry.is_public && entry.share_token === ctx.params.token)
    if (!note || note.deleted_at) return error(404, 'Note not found')
    return reply(200, { title: note.title, content: note.content, updated_at: note.updated_at })
  },
}

const tags = {
  list: (ctx) => reply(200, ctx.data.tagsOf(ctx.user.id).map((tag) => ctx.data.publicTag(tag))),

  create(ctx) {
    const tag = { id: randomUUID(), user_id: ctx.user.id, name: ctx.body?.name ?? '', color: ctx.body?.color ?? null }
    ctx.data.tags.set(tag.id, tag)
    return reply(201, ctx.data.publicTag(tag))
  },

  update(ctx) {
    const tag = ownTag(ctx)
    if (!tag) return error(404, 'Tag not found')
    tag.name = ctx.body?.name ?? tag.name
    tag.color = ctx.body?.color ?? null
    return reply(200, ctx.data.publicTag(tag))
  },

  remove(ctx) {
    const tag = ownTag(ctx)
    if (!tag) return error(404, 'Tag not found')
    ctx.data.tags.delete(tag.id)
    for (const tagIds of ctx.data.noteTags.values()) tagIds.delete(tag.id)
    return noContent()
  },

  notes(ctx) {
    if (!ownTag(ctx)) return error(404, 'Tag not found')
    return reply(200, ctx.data.notesOfTag(ctx.params.id).filter((note) => note.user_id === ctx.user.id).map((note) => ctx.data.publicNote(note)))
  },
}

const PUBLIC = { signedIn: false }
export function route(method, pattern, handler, options = { signedIn: true }) {
  const names = []
  const regex = new RegExp(`^${pattern.replace(/:(\w+)/g, (_, name) => (names.push(name), '([^/]+)'))}$`)
  return { method, regex, names, handler, ...options }
}

export const routes = [
  route('GET', '/api/health', () => reply(200, { status: 'ok' }), PUBLIC),
  route('POST', '/api/auth/login', auth.login, PUBLIC),
  route('POST', '/api/auth/register', auth.register, PUBLIC),
  route('POST', '/api/auth/refresh', auth.refresh, PUBLIC),
  route('DELETE', '/api/auth/devices/:id', auth.revokeDevice, PUBLIC),
  route('GET', '/api/auth/me', auth.me),
  route('PUT', '/api/auth/profile', auth.profile),
  route('PUT', '/api/auth/email', auth.email),
  route('PUT', '/api/auth/password', auth.password),
  route('POST', '/api/auth/resend-verification', auth.resendVerification),
  route('DELETE', '/api/auth/account', auth.deleteAccount),
  route('POST', '/api/auth/forgot-password', auth.forgotPassword, PUBLIC),
  route('POST', '/api/auth/reset-password', auth.resetPassword, PUBLIC),
  route('GET', '/api/invitations/validate', auth.validateInvitation, PUBLIC),

  route('GET', '/api/notes', notes.list),
  route('POST', '/api/notes', notes.create),
  route('GET', '/api/notes/inbox', notes.inbox),
  route('GET', '/api/notes/trash', notes.trash),
  route('GET', '/api/notes/:id', notes.get),
  route('PUT', '/api/notes/:id', notes.update),
  route('DELETE', '/api/notes/:id', notes.remove),
  route('PATCH', '/api/notes/:id/move', notes.move),
  route('PATCH', '/api/notes/:id/share', notes.share),
  route('PATCH', '/api/notes/:id/restore', notes.restore),
  route('DELETE', '/api/notes/:id/permanent', notes.removePermanently),
  route('GET', '/api/notes/:id/tree', notes.tree),
  route('GET', '/api/notes/:id/tags', notes.tags),
  route('POST', '/api/notes/:id/tags/:tagId', notes.addTag),
  route('DELETE', '/api/notes/:id/tags/:tagId', notes.removeTag),
  route('GET', '/api/notes/:id/attachments', notes.attachments),
  ...attachmentRoutes,
  route('GET', '/api/public/notes/:token', notes.publicNote, PUBLIC),

  route('GET', '/api/tags', tags.list),
  route('POST', '/api/tags', tags.create),
  route('PUT', '/api/tags/:id', tags.update),
  route('DELETE', '/api/tags/:id', tags.remove),
  route('GET', '/api/tags/:id/notes', tags.notes),
  ...aiRoutes,
  ...accountRoutes,
]

/** The route of a request with its decoded path parameters, or null. */
export function findRoute(method, pathname) {
  for (const candidate of routes) {
    if (candidate.method !== method) continue
    const match = candidate.regex.exec(pathname)
    if (!match) continue
    let params
    try {
      params = Object.fromEntries(candidate.names.map((name, index) => [name, decodeURIComponent(match[index + 1])]))
    } catch {
      return null
    }
    return { route: candidate, params }
  }
  return null
}
