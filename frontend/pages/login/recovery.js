import { ref } from 'vue'
import { accountRecoveryEndpoints } from '../../core/endpoints.js'
import { HttpError } from '../../core/httpError.js'
import { authRequest } from '../../core/transport.js'

export const recovery = accountRecoveryEndpoints(authRequest)

/** A refused reset call shows the service's "error" text, else its own fallback. */
export function recoveryFailureText(failure, fallback) {
  if (failure instanceof HttpError) return failure.data?.error || fallback
  return failure?.message || 'Something went wrong'
}

/** A view's reset call: its busy flag, and its outcome as the message above the form. */
export function useRecoveryCall() {
  const busy = ref(false)
  const message = ref(null)

  async function run(call, successText, fallback) {
    busy.value = true
    try {
      await call()
      message.value = { type: 'success', text: successText }
      return true
    } catch (failure) {
      message.value = { type: 'error', text: recoveryFailureText(failure, fallback) }
      return false
    } finally {
      busy.value = false
    }
  }

  return { busy, message, run }
}
