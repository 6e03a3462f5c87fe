import { defineStore } from 'pinia'
import { createApiClient } from '../apiClient.js'
import { systemClock } from '../clock.js'
import { paths } from '../endpoints.js'
import { tokenExpiryMs, tokenTimesMs } from '../jwt.js'
import { claimCachesFor, runExclusive } from '../notes/accountScope.js'
import { TokenArrival, renewalDelayMs } from '../renewalSchedule.js'
import { getServerBase } from '../serverBase.js'
import { notifySessionCleared, sessionGeneration } from '../sessionEvents.js'
import { StorageKeys, readJson, readText, removeKey, writeJson, writeText } from '../storage.js'
import { tokenForService } from '../transport.js'

/** @typedef {import('../records.js').AuthResponse} AuthResponse */
/** @typedef {import('../records.js').DeviceLimitError} DeviceLimitError */

export const SIGN_IN_TIMEOUT_MS = 15000
// The longest delay a browser's timer holds.
export const MAX_TIMER_DELAY_MS = 2 ** 31 - 1
export const OTHER_SERVICE = 'The session belongs to another server'
export const SESSION_ENDED = 'The session ended before the refresh was answered'

// One of each for the whole page.
let defineAuthStore = null
let refreshTimer = null
let refreshInFlight = null
let initRun = null

function storedUser() {
  const user = readJson(StorageKeys.user, null)
  return user !== null && typeof user === 'object' && !Array.isArray(user) ? user : null
}

/**
 * Defines the session store "auth" with its transport (`request`), the way to show "/login"
 * (`navigateToLogin`), the device identity ({name, type}) and the clock of its refresh timer;
 * answers `useAuthStore`.
 */
export function createAuthStore({ request, navigateToLogin, device, clock = systemClock }) {
  const deviceFields = { device_name: device.name, device_type: device.type }
  // The store's own authenticated calls go through an API client over its transport, one that
  // never renews: a 401 there is the answer, not a cue to refresh.
  const transport = {
    base: getServerBase,
    request: ({ method, path, headers, body }) => request(path, { method, headers, body }),
  }
  const clientFor = (getSession) => createApiClient(transport, getSession, { renewSession: false })

  defineAuthStore = defineStore('auth', {
    state: () => ({
      user: null,
      accessToken: null,
      refreshToken: null,
      deviceLimit: null,
    }),

    getters: {
      isAuthenticated: (state) => typeof state.accessToken === 'string' && state.accessToken !== '',
      isEmailVerified: (state) => Boolean(state.user?.email_verified_at),
    },

    actions: {
      /** Loads the stored session once per page; every caller waits for the same start. */
      init() {
        if (!initRun) initRun = this._loadStoredSession()
        return initRun
      },

      async _loadStoredSession() {
        // Read before the first pause, so that a caller that does not wait sees the session.
        this.accessToken = readText(StorageKeys.accessToken)
        this.refreshToken = readText(StorageKeys.refreshToken)
        this.user = storedUser()
        try {
          if (this.user?.id) claimCachesFor(this.user.id)
        } catch (error) {
          // The caches still hold another account's unsent work: this session may not see them.
          console.warn(error.message)
          this.clearAuth()
          return
        }
        if (!this.accessToken) return
        // A session stored before sessions remembered their service belongs to the one in use.
        if (!readText(StorageKeys.sessionServer)) writeText(StorageKeys.sessionServer, getServerBase())

        const expiry = tokenExpiryMs(this.accessToken)
        if (expiry !== null && expiry <= clock.now()) {
          try {
            await this.refresh()
          } catch {
            // A refusal has cleared the session; any other failure keeps the stored one.
          }
        } else {
          this._scheduleTokenRefresh(TokenArrival.storage, clock.monotonic())
        }
      },

      /**
       * Takes a reply's session; `server` is the address that issued it (the one in use),
       * `arrivedAt` when the reply arrived on the clock's monotonic scale.
       * @param {AuthResponse} reply
       */
      setAuth(reply, server = getServerBase(), arrivedAt = clock.monotonic()) {
        this.accessToken = reply.access_token
        this.refreshToken = reply.refresh_token ?? null
        this.user = reply.user ?? null
        writeText(StorageKeys.accessToken, reply.access_token)
        writeText(StorageKeys.refreshToken, reply.refresh_token ?? '')
        writeJson(StorageKeys.user, reply.user ?? null)
        writeText(StorageKeys.sessionServer, server)
        this._scheduleTokenRefresh(TokenArrival.answer, arrivedAt)
      },

      clearAuth() {
        this.user = null
        this.accessToken = null
        this.refreshToken = null
        this._clearTimers()
        // A refresh still on its way is abandoned: its answer signs nobody in.
        refreshInFlight = null
        notifySessionCleared()
        removeKey(StorageKeys.accessToken)
        removeKey(StorageKeys.refreshToken)
        removeKey(StorageKeys.user)
        removeKey(StorageKeys.sessionServer)
        removeKey(StorageKeys.quickNoteDraft)
      },

      /** The access token for a request to `base`: only the service that issued it sees it. */
      tokenFor(base) {
        return tokenForService(this.accessToken, readText(StorageKeys.sessionServer), base)
      },

      // A new session takes over the caches only while no offline replay runs, so that no
      // queued change of one account is ever sent with another account's token.
      _signIn(reply, server) {
        // The token's lifetime runs from its arrival, not from the end of a replay it waited for.
        const arrivedAt = clock.monotonic()
        return runExclusive(() => {
          claimCachesFor(reply?.user?.id)
          this.setAuth(reply, server, arrivedAt)
        })
      },

      async login({ email, password }) {
        this.deviceLimit = null
        const server = getServerBase()
        try {
          const reply = await request(
            paths.login,
            { method: 'POST', body: { email, password, ...deviceFields } },
            SIGN_IN_TIMEOUT_MS,
          )
          await this._signIn(reply, server)
        } catch (error) {
          /** @type {DeviceLimitError|undefined} */
          const data = error?.data
          if (data?.error === 'device_limit_reached') {
            this.deviceLimit = {
              token: data.device_mgmt_token,
              devices: Array.isArray(data.devices) ? data.devices : [],
              maxDevices: data.max_devices || 0,
            }
          }
          throw error
        }
      },

      async revokeLimitedDevice(deviceId) {
        const limit = this.deviceLimit
        if (!limit) return
        await clientFor(() => ({ accessToken: limit.token })).del(paths.authDevice(deviceId))
        if (this.deviceLimit) {
          this.deviceLimit.devices = this.deviceLimit.devices.filter((device) => device.id !== deviceId)
        }
      },

      clearDeviceLimit() {
        this.deviceLimit = null
      },

      async register({ email, password, display_name: displayName, invite_code: inviteCode }) {
        const body = { email, password }
        if (displayName) body.display_name = displayName
        body.invite_code = inviteCode
        const server = getServerBase()
        const reply = await request(
          paths.register,
          { method: 'POST', body: { ...body, ...deviceFields } },
          SIGN_IN_TIMEOUT_MS,
        )
        await this._signIn(reply, server)
      },

      /** Renews the access token; every caller during one renewal shares its one request. */
      refresh() {
        if (!this.refreshToken) return Promise.reject(new Error('No refresh token'))
        if (refreshInFlight) return refreshInFlight
        const server = getServerBase()
        // The refresh token goes only to the service that issued it.
        if (!this.tokenFor(server)) return Promise.reject(new Error(OTHER_SERVICE))
        const refreshToken = this.refreshToken
        const generation = sessionGeneration()
        const current = (async () => {
          try {
            const reply = await request(paths.refresh, {
              method: 'POST',
              body: { refresh_token: refreshToken, ...deviceFields },
            })
            if (generation !== sessionGeneration()) throw new Error(SESSION_ENDED)
            this.setAuth(reply, server)
          } catch (error) {
            if (generation === sessionGeneration() && (error?.status === 401 || error?.status === 403)) this.clearAuth()
            throw error
          } finally {
            if (refreshInFlight === current) refreshInFlight = null
          }
        })()
        refreshInFlight = current
        return current
      },

      logout() {
        this.clearAuth()
        navigateToLogin()
      },

      updateUser(user) {
        this.user = user
        writeJson(StorageKeys.user, user)
      },

      // Only the service that issued the session sees its token.
      _account() {
        return clientFor(() => this)
      },

      async updateProfile({ display_name: displayName }) {
        this.updateUser(await this._account().put(paths.profile, { display_name: displayName }))
      },

      async updateEmail({ new_email: newEmail, password }) {
        this.updateUser(await this._account().put(paths.email, { new_email: newEmail, password }))
      },

      async updatePassword({ current_password: currentPassword, new_password: newPassword }) {
        await this._account().put(paths.password, { current_password: currentPassword, new_password: newPassword })
      },

      async fetchMe() {
        this.updateUser(await this._account().get(paths.me))
      },

      async resendVerification() {
        await this._account().post(paths.resendVerification)
      },

      async deleteAccount(password) {
        await this._account().del(paths.account, { password })
      },

      /** Places the next renewal of the token held, which came from `arrival` at `arrivedAt`. */
      _scheduleTokenRefresh(arrival, arrivedAt) {
        this._clearTimers()
        if (!this.accessToken) return
        // The page's clock as it read when the token arrived.
        const nowAtArrival = clock.now() - (clock.monotonic() - arrivedAt)
        const delay = renewalDelayMs(tokenTimesMs(this.accessToken), nowAtArrival, arrival)
        if (delay === null) return
        this._renewAt(arrivedAt + delay)
      },

      // Browsers run a timer with a longer delay at once: a renewal further ahead is reached in
      // steps, each measured again on the monotonic scale.
      _renewAt(dueAt) {
        const wait = Math.max(0, dueAt - clock.monotonic())
        if (wait > MAX_TIMER_DELAY_MS) {
          refreshTimer = clock.setTimeout(() => this._renewAt(dueAt), MAX_TIMER_DELAY_MS)
          return
        }
        refreshTimer = clock.setTimeout(() => {
          refreshTimer = null
          this.refresh().catch(() => {
            // The API client renews after the next 401.
          })
        }, wait)
      },

      _clearTimers() {
        clock.clearTimeout(refreshTimer)
        refreshTimer = null
      },
    },
  })
  return useAuthStore
}

export function useAuthStore() {
  if (!defineAuthStore) {
    throw new Error('Auth store belum dibuat — panggil createAuthStore(deps) saat startup client')
  }
  return defineAuthStore()
}

export const getAuthStore = useAuthStore
