// The one place that knows the notes service's paths. Every identifier or token placed into a
// path is percent-encoded as one path segment.

import { listReply, recordReply } from './replyShapes.js'

const segment = (value) => encodeURIComponent(String(value))

export const paths = Object.freeze({
  health: '/api/health',

  login: '/api/auth/login',
  register: '/api/auth/register',
  refresh: '/api/auth/refresh',
  authDevice: (deviceId) => `/api/auth/devices/${segment(deviceId)}`,
  me: '/api/auth/me',
  profile: '/api/auth/profile',
  email: '/api/auth/email',
  password: '/api/auth/password',
  resendVerification: '/api/auth/resend-verification',
  account: '/api/auth/account',
  forgotPassword: '/api/auth/forgot-password',
  resetPassword: '/api/auth/reset-password',

  validateInvitation: (code) => `/api/invitations/validate?code=${encodeURIComponent(code)}`,
  myInvitation: '/api/invitations/user/me',
  createInvitation: '/api/invitations/user/',
  plan: '/api/account/plan',
  accountDevices: '/api/account/devices',
  accountDevice: (deviceId) => `/api/account/devices/${segment(deviceId)}`,
  keys: '/api/keys',
  key: (keyId) => `/api/keys/${segment(keyId)}`,

  notes: '/api/notes',
  inbox: '/api/notes/inbox',
  trash: '/api/notes/trash',
  note: (id) => `/api/notes/${segment(id)}`,
  noteMove: (id) => `/api/notes/${segment(id)}/move`,
  noteShare: (id) => `/api/notes/${segment(id)}/share`,
  noteRestore: (id) => `/api/notes/${segment(id)}/restore`,
  notePermanent: (id) => `/api/notes/${segment(id)}/permanent`,
  noteTree: (id) => `/api/notes/${segment(id)}/tree`,
  noteTags: (id) => `/api/notes/${segment(id)}/tags`,
  noteTag: (noteId, tagId) => `/api/notes/${segment(noteId)}/tags/${segment(tagId)}`,
  noteAttachments: (id) => `/api/notes/${segment(id)}/attachments`,

  attachment: (id) => `/api/attachments/${segment(id)}`,
  publicAttachment: (id) => `/api/public/attachments/${segment(id)}`,
  publicNote: (shareToken) => `/api/public/notes/${segment(shareToken)}`,

  tags: '/api/tags',
  tag: (id) => `/api/tags/${segment(id)}`,
  tagNotes: (id) => `/api/tags/${segment(id)}/notes`,

  aiStatus: '/api/ai/status',
  aiConversations: '/api/ai/conversations',
  aiConversation: (id) => `/api/ai/conversations/${segment(id)}`,
  aiConversationMessages: (id) => `/api/ai/conversations/${segment(id)}/messages`,
  aiChat: '/api/ai/chat',
  agentStatus: '/api/ai/agent/status',
  agentRuns: '/api/ai/agent/runs',
  agentRun: (id) => `/api/ai/agent/runs/${segment(id)}`,
  agentRunTimeline: (id) => `/api/ai/agent/runs/${segment(id)}/timeline`,
  agentRunEvents: (id, after) => `/api/ai/agent/runs/${segment(id)}/events?after=${encodeURIComponent(after)}`,
  agentRunApprove: (id) => `/api/ai/agent/runs/${segment(id)}/approve`,
  agentRunReject: (id) => `/api/ai/agent/runs/${segment(id)}/reject`,
  agentSessions: '/api/ai/agent/sessions',
  agentSession: (id) => `/api/ai/agent/sessions/${segment(id)}`,
})

/** The address an image in a note shows an attachment by: the file's public path on the service at `serverBase`. */
export const attachmentAddress = (serverBase, id) => `${serverBase}${paths.publicAttachment(id)}`

// Either path of an attachment's file, then its id (36 characters of hexadecimal digits and
// hyphens) and the end of the address, its query or its fragment.
const ATTACHMENT_ADDRESS = new RegExp(`(?:${paths.attachment('')}|${paths.publicAttachment('')})([0-9a-fA-F-]{36})(?:$|[?#])`)

/** The attachment id in an address of the service's attachment files, or null. */
export function attachmentIdOf(src) {
  const match = ATTACHMENT_ADDRESS.exec(String(src ?? ''))
  return match ? match[1] : null
}

// A reply that must be a list, or the record of `id` (of any id when none is given).
const aList = (request) => request.then(listReply)
const aRecord = (request, id) => request.then((reply) => recordReply(reply, id))

/** Notes and notebooks, over an API client; a list or a note reply of another shape fails. */
export function notesEndpoints(api) {
  return {
    list({ parentId, search } = {}) {
      const params = { all: 'true' }
      if (parentId) params.parent_id = parentId
      if (search) params.search = search
      return aList(api.get(paths.notes, params))
    },
    inbox: () => aRecord(api.get(paths.inbox)),
    trash: () => aList(api.get(paths.trash)),
    create: (fields) => aRecord(api.post(paths.notes, fields)),
    get: (id) => aRecord(api.get(paths.note(id)), id),
    update: (id, fields) => aRecord(api.put(paths.note(id), fields), id),
    remove: (id) => api.del(paths.note(id)),
    move: (id, parentId) => aRecord(api.patch(paths.noteMove(id), { parent_id: parentId }), id),
    share: (id, body) => aRecord(api.patch(paths.noteShare(id), body), id),
    restore: (id) => aRecord(api.patch(paths.noteRestore(id), {}), id),
    removePermanently: (id) => api.del(paths.notePermanent(id)),
    tree: (id) => api.get(paths.noteTree(id)),
  }
}

/** Tags and their links to notes, over an API client; a list or a tag reply of another shape fails. */
export function tagsEndpoints(api) {
  return {
    list: () => aList(api.get(paths.tags)),
    create: (body) => aRecord(api.post(paths.tags, body)),
    update: (id, body) => aRecord(api.put(paths.tag(id), body), id),
    remove: (id) => api.del(paths.tag(id)),
    notes: (id) => aList(api.get(paths.tagNotes(id))),
    ofNote: (noteId) => aList(api.get(paths.noteTags(noteId))),
    addToNote: (noteId, tagId) => api.post(paths.noteTag(noteId, tagId)),
    removeFromNote: (noteId, tagId) => api.del(paths.noteTag(noteId, tagId)),
  }
}

/** The account's invitation, plan and devices, over an API client. */
export function accountEndpoints(api) {
  return {
    myInvitation: () => api.get(paths.myInvitation),
    createInvitation: () => api.post(paths.createInvitation),
    plan: () => api.get(paths.plan),
    devices: () => api.get(paths.accountDevices),
    revokeDevice: (id) => api.del(paths.accountDevice(id)),
  }
}

/**
 * The sign-in page's calls that need no session, over the session store's transport `request`:
 * the invitation check without a time limit, the password reset with the sign-in's 15 s.
 */
export function accountRecoveryEndpoints(request) {
  const RECOVERY_TIMEOUT_MS = 15000
  return {
    validateInvitation: (code) => request(paths.validateInvitation(code), {}, 0),
    forgotPassword: (email) => request(paths.forgotPassword, { method: 'POST', body: { email } }, RECOVERY_TIMEOUT_MS),
    resetPassword: (token, newPassword) =>
      request(paths.resetPassword, { method: 'POST', body: { token, new_password: newPassword } }, RECOVERY_TIMEOUT_MS),
  }
}

/** Files attached to notes, over an API client. Uploads and downloads have no time limit. */
export function attachmentsEndpoints(api) {
  return {
    upload(noteId, file) {
      const form = new FormData()
      form.append('file', file)
      return api.upload(paths.noteAttachments(noteId), form)
    },
    list: (noteId) => api.get(paths.noteAttachments(noteId)),
    contents: (id) => api.getBlob(paths.attachment(id)),
    remove: (id) => api.del(paths.attachment(id)),
  }
}
