import { onMounted, onUnmounted } from 'vue'
import { useAuthStore } from '../../core/stores/auth.js'

/**
 * While the layout is mounted, each time the window becomes visible to a user whose e-mail is not
 * verified the user is read again, so that the banner goes once the address was confirmed elsewhere.
 */
export function useVerificationRefresh() {
  const auth = useAuthStore()
  function onVisibilityChange() {
    if (document.visibilityState !== 'visible' || !auth.user || auth.isEmailVerified) return
    auth.fetchMe().catch(() => {
      // The banner stays until a later refresh reaches the service.
    })
  }
  onMounted(() => document.addEventListener('visibilitychange', onVisibilityChange))
  onUnmounted(() => document.removeEventListener('visibilitychange', onVisibilityChange))
}
