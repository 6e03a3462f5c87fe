// The fake service's accounts, notes and tags, in memory.
import { randomUUID } from 'node:crypto'
import { randomToken, signAccessToken, verifyAccessToken } from './tokens.mjs'

const now = () => new Date().toISOString()

export class NotesData {
  users = new Map()
  notes = new Map()
  tags = new Map()
  noteTags = new Map()
  attachments = new Map()
  invitations = new Map()
  resetTokens = new Map()
  refreshTokens = new Map()
  deviceMgmtTokens = new Map()
  tokenEpoch = 0
  // How far the clock that issues and checks access tokens runs ahead of the real one: a test
  // that moves a stopped page clock moves this with it, so that the tokens age as the page sees.
  tokenClockOffsetMs = 0
  // Access tokens carry "iat" as real issuers' do; a test turns it off for an issuer that does not.
  accessTokenIat = true

  constructor({ accessTokenTtlSeconds = 3600 } = {}) {
    this.accessTokenTtlSeconds = accessTokenTtlSeconds
  }

  addUser({ email, password, displayName = null, verified = true, maxDevices = 5, devices = [] }) {
    const user = {
      id: randomUUID(),
      email,
      password,
      display_name: displayName,
      email_verified_at: verified ? now() : null,
      maxDevices,
      devices: devices.map((device) => ({
        id: randomUUID(),
        device_name: device.device_name ?? 'Laptop',
        device_type: device.device_type ?? 'desktop',
        last_used_at: device.last_used_at ?? now(),
      })),
    }
    this.users.set(user.id, user)
    return user
  }

  userByEmail(email) {
    for (const user of this.users.values()) if (user.email === email) return user
    return null
  }

  publicUser(user) {
    const { id, email, display_name: displayName, email_verified_at: verifiedAt } = user
    return { id, email, display_name: displayName, email_verified_at: verifiedAt }
  }

  /** Signs a device in: a new device record with its tokens. */
  issueSession(user, { deviceId, deviceName = '', deviceType = '' } = {}) {
    let device = user.devices.find((entry) => entry.id === deviceId)
    if (!device) {
      device = { id: randomUUID(), device_name: deviceName, device_type: deviceType, last_used_at: now() }
      user.devices.push(device)
    }
    device.last_used_at = now()
    const refreshToken = randomToken()
    this.refreshTokens.set(refreshToken, { userId: user.id, deviceId: device.id })
    const iat = Math.floor(this.tokenNow() / 1000)
    const exp = iat + this.accessTokenTtlSeconds
    const times = this.accessTokenIat ? { iat, exp } : { exp }
    const accessToken = signAccessToken({ sub: user.id, dev: device.id, epoch: this.tokenEpoch, ...times, jti: randomToken() })
    return { access_token: accessToken, refresh_token: refreshToken, user: this.publicUser(user) }
  }

  /** The user and device of a valid bearer token, or null. */
  authenticate(token) {
    const claims = verifyAccessToken(token)
    if (!claims || claims.epoch !== this.tokenEpoch || claims.exp * 1000 <= this.tokenNow()) return null
    const user = this.users.get(claims.sub)
    return user ? { user, deviceId: claims.dev } : null
  }

  tokenNow() {
    return Date.now() + this.tokenClockOffsetMs
  }

  expireAccessTokens() {
    this.tokenEpoch += 1
  }

  revokeRefreshTokens() {
    this.refreshTokens.clear()
  }

  // --- notes ---

  notesOf(userId, { includeDeleted = false } = {}) {
    return [...this.notes.values()].filter((note) => note.user_id === userId && (includeDeleted || !note.deleted_at))
  }

  makeNote(userId, fields) {
    const stamp = now()
    const note = {
      id: randomUUID(),
      title: fields.title ?? '',
      content: fields.content ?? '',
      parent_id: fields.parent_id ?? null,
      type: fields.type ?? 'note',
      icon: fields.icon ?? null,
      cover_image: null,
      is_pinned: false,
      is_archived: false,
      is_public: false,
      share_token: null,
      has_share_password: false,
      share_password: null,
      sort_order: 0,
      version: 1,
      user_id: userId,
      is_default: Boolean(fields.is_default),
      created_at: stamp,
      updated_at: stamp,
    }
    this.notes.set(note.id, note)
    return note
  }

  inboxOf(userId) {
    const inbox = this.notesOf(userId).find((note) => note.is_default && note.type === 'folder')
    return inbox ?? this.makeNote(userId, { title: 'Inbox', type: 'folder', is_default: true })
  }

  publicNote(note) {
    const { share_password: _password, deleted_at: deletedAt, ...record } = note
    return deletedAt ? { ...record, deleted_at: deletedAt } : record
  }

  childrenOf(userId, parentId) {
    return this.notesOf(userId).filter((note) => note.parent_id === parentId)
  }

  trashTree(userId, note, stamp) {
    note.deleted_at = stamp
    for (const child of this.childrenOf(userId, note.id)) this.trashTree(userId, child, stamp)
  }

  tree(userId, note) {
    return {
      id: note.id,
      title: note.title,
      type: note.type,
      children: this.childrenOf(userId, note.id).map((child) => this.tree(userId, child)),
    }
  }

  // --- tags ---

  tagsOf(userId) {
    return [...this.tags.values()].filter((tag) => tag.user_id === userId)
  }

  publicTag({ id, name, color }) {
    return { id, name, color }
  }

  tagsOfNote(noteId) {
    return [...(this.noteTags.get(noteId) ?? [])].map((tagId) => this.tags.get(tagId)).filter(Boolean)
  }

  notesOfTag(tagId) {
    return [...this.noteTags.entries()]
      .filter(([, tagIds]) => tagIds.has(tagId))
      .map(([noteId]) => this.notes.get(noteId))
      .filter((note) => note && !note.deleted_at)
  }

  /** Marks an account's e-mail address confirmed, or not yet, as the service's link would. */
  setEmailVerified(userId, verified) {
    const user = this.users.get(userId)
    if (user) user.email_verified_at = verified ? now() : null
  }

  // --- account: plan and the user's own invitation ---

  accountPlans = new Map()
  userInvitations = new Map()

  /** Sets what GET /api/account/plan answers for the user. */
  setPlan(userId, plan) {
    this.accountPlans.set(userId, plan)
  }

  planOf(userId) {
    return this.accountPlans.get(userId) ?? { plan: 'free', usage: { storage_bytes: 0 }, limits: { storage_bytes: 1073741824, features: [] } }
  }

  /** Sets the invitation the user has made ({status, invite_code, used_at}); null removes it. */
  setUserInvitation(userId, invitation) {
    if (invitation) this.userInvitations.set(userId, { used_at: null, ...invitation })
    else this.userInvitations.delete(userId)
  }

  invitationOf(userId) {
    return this.userInvitations.get(userId) ?? null
  }

  // --- seeds for tests ---

  /** A note or notebook already in the trash, deleted at `deletedAt` (an ISO time). */
  addTrashed(userId, { deletedAt = now(), ...fields } = {}) {
    const note = this.makeNote(userId, fields)
    note.deleted_at = deletedAt
    return note
  }

  /** A note shared through a public link, with the given content (and `updated_at` when given). */
  addShared(userId, { updatedAt, shareToken = randomToken(), ...fields } = {}) {
    const note = this.makeNote(userId, fields)
    note.is_public = true
    note.share_token = shareToken
    if (updatedAt) note.updated_at = updatedAt
    return note
  }

  // --- attachments ---

  /** The stored bytes of each attachment, by id, apart from its record. */
  attachmentBytes = new Map()

  // --- personal API keys ---

  apiKeys = new Map()

  /** Adds a key for the user; `fields` may seed `created_at`, `last_used_at` and `expires_at`. */
  addApiKey(userId, { name, created_at: createdAt = now(), last_used_at: lastUsedAt = null, expires_at: expiresAt = null }) {
    const key = `vrx_${randomToken()}`
    const record = { id: randomUUID(), user_id: userId, name, key, key_prefix: key.slice(0, 12), created_at: createdAt, last_used_at: lastUsedAt, expires_at: expiresAt }
    this.apiKeys.set(record.id, record)
    return record
  }

  apiKeysOf(userId) {
    return [...this.apiKeys.values()].filter((key) => key.user_id === userId)
  }

  publicApiKey({ id, name, key_prefix: keyPrefix, created_at: createdAt, last_used_at: lastUsedAt, expires_at: expiresAt }) {
    return { id, name, key_prefix: keyPrefix, created_at: createdAt, last_used_at: lastUsedAt, expires_at: expiresAt }
  }

  removeApiKey(userId, id) {
    const key = this.apiKeys.get(id)
    if (!key || key.user_id !== userId) return false
    return this.apiKeys.delete(id)
  }

  // --- attachments seeded by tests ---

  /** The media type an attachment's bytes are served with, where a test chose one. */
  attachmentServedTypes = new Map()

  /**
   * Adds an attachment holding `bytes` (a Buffer or text) to a note; with `servedAs` its bytes are
   * served under that type instead of the record's `mimeType`.
   */
  addAttachment(noteId, { filename, mimeType, bytes, servedAs }) {
    const body = Buffer.isBuffer(bytes) ? bytes : Buffer.from(bytes ?? '')
    const attachment = { id: randomUUID(), noteId, filename, mime_type: mimeType, size: body.length }
    this.attachments.set(attachment.id, attachment)
    this.attachmentBytes.set(attachment.id, body)
    if (servedAs) this.attachmentServedTypes.set(attachment.id, servedAs)
    const { noteId: _noteId, ...record } = attachment
    return record
  }
}
