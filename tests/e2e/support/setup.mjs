import { after, afterEach, before } from 'node:test'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { launchBrowser } from './browser.mjs'
import { appDist, harnessDist } from './builds.mjs'
import { startStaticServer } from './staticServer.mjs'

/**
 * What a browser test file needs: the fake notes service, the built app (and, when asked, the
 * client-core harness) on loopback, and one browser.
 */
export async function startTestBed({ app = true, harness = false, service: serviceOptions } = {}) {
  // Builds first: a failed build must not leave servers running that keep the process alive.
  const appDir = app ? appDist() : null
  const harnessDir = harness ? harnessDist() : null
  const started = []
  const track = (thing) => (started.push(thing), thing)
  let service, appServer, harnessServer, browser
  try {
    service = track(await startFakeNotesService(serviceOptions))
    appServer = appDir ? track(await startStaticServer(appDir)) : null
    harnessServer = harnessDir ? track(await startStaticServer(harnessDir)) : null
    browser = track(await launchBrowser())
  } catch (error) {
    await Promise.allSettled(started.map((thing) => thing.close()))
    throw error
  }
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

/**
 * The test bed of one test file: started before its first test and closed after its last. After
 * each test the fake service is reachable again with no switch left on, so that a failed test
 * leaves nothing behind for the next. The object answered holds the bed's fields once it runs.
 */
export function sharedTestBed(options) {
  const bed = {}
  before(async () => {
    Object.assign(bed, await startTestBed(options))
  })
  after(() => bed.close?.())
  afterEach(() => {
    bed.service?.setUnreachable(false)
    bed.service?.switches.clear()
  })
  return bed
}
