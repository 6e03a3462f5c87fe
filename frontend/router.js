import { createRouter, createWebHistory } from 'vue-router'
import { installRouteFocus } from './pages/focus/routeFocus.js'

// Pages load on first use, so that the first paint needs only the frame.
const LoginPage = () => import('./pages/login/LoginPage.vue')
const PublicNotePage = () => import('./pages/public/PublicNotePage.vue')
const QuickNotePage = () => import('./pages/quickNote/QuickNotePage.vue')
const DefaultLayout = () => import('./pages/layout/DefaultLayout.vue')
const WelcomePage = () => import('./pages/welcome/WelcomePage.vue')
const SettingsPage = () => import('./pages/settings/SettingsPage.vue')
const TrashPage = () => import('./pages/trash/TrashPage.vue')
const NoteEditorPage = () => import('./pages/note/NoteEditorPage.vue')

export const routes = [
  // The host opens the main window on its start file; the app itself lives at "/".
  { path: '/index.html', redirect: '/' },
  { path: '/login', name: 'login', component: LoginPage, meta: { public: true } },
  { path: '/public/:token', name: 'public-note', component: PublicNotePage, meta: { public: true } },
  { path: '/quick-note', name: 'quick-note', component: QuickNotePage, meta: { public: true } },
  {
    path: '/',
    component: DefaultLayout,
    children: [
      { path: '', name: 'welcome', component: WelcomePage },
      { path: 'settings', name: 'settings', component: SettingsPage },
      { path: 'trash', name: 'trash', component: TrashPage },
      { path: 'notes/:id', name: 'note', component: NoteEditorPage },
    ],
  },
]

/** Every route but the public ones waits for the stored session and needs a signed-in user. */
export function installSessionGuard(router, useAuthStore) {
  router.beforeEach(async (to) => {
    if (to.meta.public) return true
    const auth = useAuthStore()
    await auth.init()
    return auth.isAuthenticated ? true : '/login'
  })
}

/** A note page open at a local note's temporary id follows the note to its service id. */
export function followReplacedNoteId(router, temporaryId, serviceId) {
  const route = router.currentRoute.value
  if (route.name === 'note' && route.params.id === temporaryId) {
    void router.replace({ name: 'note', params: { id: serviceId }, query: route.query, hash: route.hash })
  }
}

export function createAppRouter(useAuthStore) {
  const router = createRouter({ history: createWebHistory(), routes })
  installSessionGuard(router, useAuthStore)
  installRouteFocus(router)
  return router
}
