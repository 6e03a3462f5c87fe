// Settings benchmark: from the router's navigation to "/settings" until the General tab shows
// the host's values (version, stored shortcut, both startup switches on), in the real program.
// The first visit loads the page's chunk; the later ones come back from "/". Run under a display:
//   xvfb-run -a node tests/bench/desktop/settings_open.mjs [visits]
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { addAccount } from '../../support/accounts.mjs'
import { invoke, launch, makeHome } from '../../desktop/support/harness.mjs'
import { signInMain, writeSettingsFiles } from '../../desktop/support/settings.mjs'
import { PROGRAM_VERSION } from '../../support/programVersion.mjs'
import { goTo } from '../../support/stores.mjs'

const visits = Number(process.argv[2] || 15)

// Runs in the page: navigates and answers the milliseconds until the host's values are shown.
function visitSettings(programVersion) {
  const router = document.getElementById('app').__vue_app__.config.globalProperties.$router
  const shown = () => {
    const version = (document.querySelector('.version-text')?.textContent ?? '').trim()
    const shortcut = document.querySelector('.shortcut-input')?.value
    const switches = [...document.querySelectorAll('[role=switch]')]
    return version.startsWith(`v${programVersion}`) && shortcut === 'Ctrl+Alt+N' && switches.length === 2 && switches.every((box) => box.checked)
  }
  return new Promise((resolve, reject) => {
    const start = performance.now()
    const poll = () => {
      if (shown()) resolve(performance.now() - start)
      else if (performance.now() - start > 10000) reject(new Error('the General tab never showed the host values'))
      else requestAnimationFrame(poll)
    }
    router.push('/settings')
    requestAnimationFrame(poll)
  })
}

const service = await startFakeNotesService()
const home = makeHome('velnor-bench-')
writeSettingsFiles(home, { 'shortcut.txt': 'Ctrl+Alt+N', 'start_minimized.txt': 'true' })
const app = await launch({ home })
try {
  await invoke(app.main, 'plugin:autostart|enable')
  await signInMain(app.main, service, addAccount(service))
  const times = []
  for (let i = 0; i < visits; i++) {
    times.push(await app.main.evaluate(visitSettings, PROGRAM_VERSION))
    await goTo(app.main, '/')
    await app.main.waitForFunction(() => !document.querySelector('.settings-page'))
  }
  const [first, ...later] = times
  const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
  console.log(`settings first visit ${first.toFixed(1)} ms (loads the page's chunk)`)
  console.log(`settings later visits median ${median(later).toFixed(1)} ms (${later.map((x) => x.toFixed(0)).join(', ')})`)
  console.log(`settings all visits median ${median(times).toFixed(1)} ms`)
} finally {
  await app.close()
  home.remove()
  await service.close()
}
