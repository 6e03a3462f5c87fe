import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { launchBrowser } from './browser.mjs'
import { appDist, harnessDist } from './builds.mjs'
import { startStaticServer } from './staticServer.mjs'

/**
 * What a browser test file needs: the fake notes service, the built app (and, when asked, the
 * client-core harness) on loopback, and one browser.
 */
export async function startTestBed({ app = true, harness = false, service: serviceOptions } = {}) {
  const service = await startFakeNotesService(serviceOptions)
  const appServer = app ? await startStaticServer(appDist()) : null
  const harnessServer = harness ? await startStaticServer(harnessDist()) : null
  const browser = await launchBrowser()
  return {
    service,
    appUrl: appServer?.url,
    harnessUrl: harnessServer?.url,
    browser,
    async close() {
      await browser.close()
      await Promise.all([service.close(), appServer?.close(), harnessServer?.close()])
    },
  }
}
