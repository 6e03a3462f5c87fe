import { accountRecoveryEndpoints } from '../../core/endpoints.js'
import { HttpError } from '../../core/httpError.js'
import { authRequest } from '../../core/transport.js'

export const recovery = accountRecoveryEndpoints(authRequest)

/** A refused reset call shows the service's "error" text, else its own fallback. */
export function recoveryFailureText(failure, fallback) {
  if (failure instanceof HttpError) return failure.data?.error || fallback
  return failure?.message || 'Something went wrong'
}
