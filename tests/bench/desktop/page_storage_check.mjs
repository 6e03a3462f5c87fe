// What asking the host whether page storage reaches the disk costs a save, in the real program:
// the round trip of "plugin:page-storage|status" through the bridge, answered from the host's
// last look (asked again within 250 ms, as saves in a row are) and from a fresh look at the folder
// (statvfs and an access check, asked 300 ms apart); and an offline save through the notes store
// as the note page makes it, which asks once. Run under a display:
//   xvfb-run -a node tests/bench/desktop/page_storage_check.mjs [saves]
import { VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { withStores } from '../../support/stores.mjs'
import { startSignedIn } from './signedInProgram.mjs'

const saves = Number(process.argv[2] || 400)
const FRESH_CALLS = 40

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)]
const ms = (value) => `${value.toFixed(3)} ms`

const service = await startFakeNotesService()
const program = await startSignedIn(service, VELNOR_BIN)
try {
  const { main } = program
  const status = () => window.nativeBridge.invoke('plugin:page-storage|status')
  // Back to back: after the first, the host answers from its look of less than 250 ms ago.
  const cached = await main.evaluate(
    async ({ source, count }) => {
      // eslint-disable-next-line no-new-func
      const call = new Function(`return (${source})()`)
      for (let i = 0; i < 50; i += 1) await call()
      const start = performance.now()
      for (let i = 0; i < count; i += 1) await call()
      return (performance.now() - start) / count
    },
    { source: status.toString(), count: saves },
  )
  // Spaced out: every call makes the host look at the folder again.
  const fresh = await main.evaluate(
    async ({ source, count }) => {
      // eslint-disable-next-line no-new-func
      const call = new Function(`return (${source})()`)
      const times = []
      for (let i = 0; i < count; i += 1) {
        await new Promise((resolve) => setTimeout(resolve, 300))
        const t = performance.now()
        await call()
        times.push(performance.now() - t)
      }
      return times
    },
    { source: status.toString(), count: FRESH_CALLS },
  )
  // Offline saves of the open note's body through the store, each asking the host first.
  service.setUnreachable(true)
  const noteId = program.made[0].id
  const saveTimes = await withStores(
    main,
    async ({ notes }, { id, count }) => {
      await notes.fetchNote(id)
      // The first offline save finds the service gone; those after it go to the queue at once.
      await notes.updateNote(id, { content: '<p>offline 0</p>' })
      const times = []
      for (let i = 1; i <= count; i += 1) {
        const t = performance.now()
        await notes.updateNote(id, { content: `<p>offline ${i}</p>` })
        times.push(performance.now() - t)
      }
      return times
    },
    { id: noteId, count: saves },
  )
  console.log(`page-storage status, host's last look: mean ${ms(cached)} per call (${saves} calls)`)
  console.log(`page-storage status, fresh look at the folder: median ${ms(median(fresh))} per call (${FRESH_CALLS} calls)`)
  console.log(`offline save through the notes store, check included: median ${ms(median(saveTimes))} per save (${saves} saves)`)
  console.log(`storage check per save: ${ms(cached)} to ${ms(median(fresh))}, ${((100 * cached) / median(saveTimes)).toFixed(0)}% of an offline save`)
} finally {
  await program.stop()
  await service.close()
}
