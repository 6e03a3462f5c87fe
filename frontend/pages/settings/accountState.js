// State and actions of the Account and Danger Zone tabs and of the plan and device sections.
import { reactive } from 'vue'
import { forgetAccountData } from '../../core/notes/accountScope.js'
import { accountEndpoints } from '../../core/endpoints.js'
import { isRecord } from '../../core/helpers.js'
import { errorText, failureStatus } from '../../core/httpError.js'
import { createCopyFeedback } from '../copyFeedback.js'
import { errorLine, successLine } from './messageLine.js'

export const SIGN_OUT_AFTER_DELETION_MS = 1500
export const MIN_PASSWORD_LENGTH = 6


export function createAccountState({ auth, useApi }) {
  const inviteCopy = createCopyFeedback()
  const state = reactive({
    profile: { displayName: auth.user?.display_name ?? '', saving: false, message: null },
    email: { newEmail: '', password: '', busy: false, message: null },
    password: { current: '', next: '', confirm: '', busy: false, message: null },
    invite: { loading: true, creating: false, error: '', invitation: null, link: '', copied: inviteCopy.copied },
    plan: { plan: null, loading: false },
    devices: { list: [], loading: false },
    deletion: { confirming: false, password: '', busy: false, message: null },
  })
  const { profile, email, password, invite, plan, devices, deletion } = state
  const endpoints = () => accountEndpoints(useApi())

  async function saveProfile() {
    profile.message = null
    profile.saving = true
    try {
      await auth.updateProfile({ display_name: profile.displayName })
      profile.message = successLine('Display name updated')
    } catch (error) {
      profile.message = errorLine(errorText(error, 'Failed to update'))
    } finally {
      profile.saving = false
    }
  }

  async function changeEmail() {
    email.message = null
    email.busy = true
    try {
      await auth.updateEmail({ new_email: email.newEmail, password: email.password })
      email.message = successLine('Email updated successfully')
      email.newEmail = ''
      email.password = ''
    } catch (error) {
      email.message = errorLine(errorText(error, 'Failed to update email'))
    } finally {
      email.busy = false
    }
  }

  async function changePassword() {
    password.message = null
    if (password.next !== password.confirm) {
      password.message = errorLine('New passwords do not match')
      return
    }
    if (password.next.length < MIN_PASSWORD_LENGTH) {
      password.message = errorLine('Password must be at least 6 characters')
      return
    }
    password.busy = true
    try {
      await auth.updatePassword({ current_password: password.current, new_password: password.next })
      password.message = successLine('Password updated successfully')
      password.current = ''
      password.next = ''
      password.confirm = ''
    } catch (error) {
      password.message = errorLine(errorText(error, 'Failed to update password'))
    } finally {
      password.busy = false
    }
  }

  function takeInvitation(answer) {
    if (!isRecord(answer?.invitation)) return
    invite.invitation = answer.invitation
    invite.link = typeof answer.invite_link === 'string' ? answer.invite_link : ''
  }

  async function loadInvitation() {
    invite.loading = true
    invite.error = ''
    try {
      takeInvitation(await endpoints().myInvitation())
    } catch (error) {
      // 404: the user has not invited anyone yet.
      if (failureStatus(error) !== 404) invite.error = errorText(error, 'Failed to load invitation')
    } finally {
      invite.loading = false
    }
  }

  async function createInvitation() {
    invite.creating = true
    invite.error = ''
    try {
      takeInvitation(await endpoints().createInvitation())
    } catch (error) {
      invite.error = errorText(error, 'Failed to create invitation')
    } finally {
      invite.creating = false
    }
  }

  async function copyInviteLink() {
    await inviteCopy.copy(invite.link)
  }

  async function loadPlan() {
    plan.loading = true
    try {
      const answer = await endpoints().plan()
      plan.plan = isRecord(answer) ? answer : null
    } catch {
      plan.plan = null
    } finally {
      plan.loading = false
    }
  }

  async function loadDevices() {
    devices.loading = true
    try {
      const answer = await endpoints().devices()
      devices.list = Array.isArray(answer) ? answer.filter(isRecord) : []
    } catch {
      devices.list = []
    } finally {
      devices.loading = false
    }
  }

  async function revokeDevice(id) {
    try {
      await endpoints().revokeDevice(id)
    } catch {
      return
    }
    devices.list = devices.list.filter((device) => device.id !== id)
  }

  function startDeletion() {
    deletion.confirming = true
  }

  function cancelDeletion() {
    deletion.confirming = false
    deletion.password = ''
  }

  async function deleteAccount() {
    deletion.message = null
    deletion.busy = true
    const userId = auth.user?.id
    try {
      await auth.deleteAccount(deletion.password)
    } catch (error) {
      deletion.message = errorLine(errorText(error, 'Failed to delete account'))
      deletion.busy = false
      return
    }
    // The account is gone: nothing of it may be shown or sent again from this device.
    void forgetAccountData(userId)
    deletion.password = ''
    deletion.message = successLine('Account deleted. Redirecting...')
    deletion.busy = false
    // Not cancelled when the page is left: the session must end either way.
    setTimeout(() => auth.logout(), SIGN_OUT_AFTER_DELETION_MS)
  }

  function signOut() {
    auth.logout()
  }

  function dispose() {
    inviteCopy.dispose()
  }

  return {
    state,
    saveProfile,
    changeEmail,
    changePassword,
    loadInvitation,
    createInvitation,
    copyInviteLink,
    loadPlan,
    loadDevices,
    revokeDevice,
    startDeletion,
    cancelDeletion,
    deleteAccount,
    signOut,
    dispose,
  }
}
