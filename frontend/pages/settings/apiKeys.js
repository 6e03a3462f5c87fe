// The user's personal API keys: listed, created (the full key shown once) and revoked. The full
// key lives only in the component's memory: never in storage, the console or a message line.
import { onBeforeUnmount, onMounted, reactive, toRefs } from 'vue'
import { formatLocalDate, timeAgo } from '../../core/dateFormat.js'
import { paths } from '../../core/endpoints.js'
import { errorText } from '../../core/httpError.js'
import { createCopyFeedback } from '../copyFeedback.js'

export const EXPIRY_OPTIONS = Object.freeze([
  Object.freeze({ label: 'Never expires', value: 0 }),
  Object.freeze({ label: 'Expires in 30 days', value: 30 }),
  Object.freeze({ label: 'Expires in 90 days', value: 90 }),
  Object.freeze({ label: 'Expires in 365 days', value: 365 }),
])

export const KEY_NAME_MAX = 100
export const SOON_MS = 604800000
const HOUR_MS = 3600000
const DAY_MS = 86400000

/** A relative time: "just now", "5m ago", "3h ago", "2d ago", else the local date. */
export function formatDate(time, now = Date.now()) {
  return timeAgo(now - new Date(time).getTime(), { dateFromDays: 30 }) ?? formatLocalDate(time)
}

/** "never", "expired", "soon" (7 days or less left) or "active". */
export function expiryStatus(key, now = Date.now()) {
  if (!key?.expires_at) return 'never'
  const remaining = new Date(key.expires_at).getTime() - now
  if (remaining <= 0) return 'expired'
  if (remaining <= SOON_MS) return 'soon'
  return 'active'
}

export function expiryLabel(key, now = Date.now()) {
  if (!key?.expires_at) return 'Never expires'
  const remaining = new Date(key.expires_at).getTime() - now
  if (remaining <= 0) return `Expired ${formatDate(key.expires_at, now)}`
  const hours = Math.ceil(remaining / HOUR_MS)
  if (hours <= 24) return `Expires in ${hours}h`
  const days = Math.ceil(remaining / DAY_MS)
  if (days <= 30) return `Expires in ${days}d`
  return `Expires ${formatLocalDate(key.expires_at)}`
}

/** The creation body: the trimmed name, and the expiry only when one is chosen; null when blank. */
export function creationBody(name, expiresInDays) {
  const trimmed = String(name ?? '').trim()
  if (trimmed === '') return null
  const days = Number(expiresInDays)
  return days > 0 ? { name: trimmed, expires_in_days: days } : { name: trimmed }
}

// A creation or revocation failure shows the service's own text or the fallback, never the
// transport's message.
const serviceText = (error, fallback) => errorText(error, fallback, { ownText: false })

/** The key list and its actions, for one `ApiKeyManager`; lists the keys when it mounts. */
export function useApiKeys({ useApi, now = () => Date.now(), clipboard = () => navigator.clipboard }) {
  const state = reactive({
    keys: [],
    loading: true,
    creating: false,
    deleting: null,
    keyName: '',
    expiresInDays: 0,
    newKey: null,
    msg: null,
    pendingRevoke: null,
  })
  const feedback = createCopyFeedback(clipboard)

  async function loadKeys() {
    state.loading = true
    try {
      const answer = await useApi().get(paths.keys)
      state.keys = Array.isArray(answer) ? answer : []
    } catch {
      state.msg = { type: 'error', text: 'Failed to load API keys' }
    } finally {
      state.loading = false
    }
  }

  async function handleCreate() {
    const body = creationBody(state.keyName, state.expiresInDays)
    if (!body || state.creating) return
    state.creating = true
    state.msg = null
    state.newKey = null
    try {
      const answer = await useApi().post(paths.keys, body)
      state.newKey = typeof answer?.key === 'string' ? answer.key : null
      state.keyName = ''
      void loadKeys()
    } catch (error) {
      state.msg = { type: 'error', text: serviceText(error, 'Failed to create API key') }
    } finally {
      state.creating = false
    }
  }

  function promptDelete(id, name) {
    state.pendingRevoke = { id, name }
  }

  function cancelDelete() {
    state.pendingRevoke = null
  }

  async function executeDelete() {
    const pending = state.pendingRevoke
    if (!pending || state.deleting !== null) return
    state.deleting = pending.id
    state.msg = null
    try {
      await useApi().del(paths.key(pending.id))
      state.msg = { type: 'success', text: `API key "${pending.name}" revoked` }
      state.pendingRevoke = null
      void loadKeys()
    } catch (error) {
      state.msg = { type: 'error', text: serviceText(error, 'Failed to revoke API key') }
    } finally {
      state.deleting = null
    }
  }

  async function copyKey() {
    if (state.newKey) await feedback.copy(state.newKey)
  }

  function dismissKey() {
    state.newKey = null
  }

  onMounted(() => {
    void loadKeys()
  })
  onBeforeUnmount(() => {
    feedback.dispose()
    state.newKey = null
  })

  return {
    EXPIRY_OPTIONS,
    ...toRefs(state),
    copied: feedback.copied,
    loadKeys,
    handleCreate,
    promptDelete,
    cancelDelete,
    executeDelete,
    copyKey,
    dismissKey,
    formatDate: (time) => formatDate(time, now()),
    expiryStatus: (key) => expiryStatus(key, now()),
    expiryLabel: (key) => expiryLabel(key, now()),
  }
}

/** The MCP client configuration: the build's default service host, a placeholder for the key. */
export function mcpSnippet(serviceUrl) {
  const config = {
    mcpServers: {
      velnor: {
        url: `https://${new URL(serviceUrl).host}/mcp`,
        headers: { Authorization: 'Bearer vrx_your_api_key_here' },
      },
    },
  }
  return JSON.stringify(config, null, 2)
}
