// What keeping an offline save on disk through the host's journal costs, in the real program:
// offline saves of the open note through the notes store as the note page makes them (stored in
// page storage, then the journal replaced and synced by the host before the save answers), with
// small and with large unsent work; and the journal's write alone. Run under a display:
//   xvfb-run -a node tests/bench/desktop/durable_save.mjs [saves]
import { VELNOR_BIN } from '../../desktop/support/harness.mjs'
import { startFakeNotesService } from '../../fake-notes-service/server.mjs'
import { withStores } from '../../support/stores.mjs'
import { startSignedIn } from './signedInProgram.mjs'

const saves = Number(process.argv[2] || 100)

const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * q))]
const ms = (value) => `${value.toFixed(2)} ms`
const figures = (times) => `median ${ms(quantile(times, 0.5))}, p95 ${ms(quantile(times, 0.95))}, max ${ms(Math.max(...times))}`

const service = await startFakeNotesService()
const program = await startSignedIn(service, VELNOR_BIN)
try {
  const { main } = program
  service.setUnreachable(true)
  const noteId = program.made[0].id
  const offlineSaves = (bodyChars) =>
    withStores(
      main,
      async ({ notes }, { id, count, chars }) => {
        const body = 'x'.repeat(chars)
        await notes.fetchNote(id)
        // The first offline save finds the service gone; those after it go to the queue at once.
        await notes.updateNote(id, { content: `<p>offline ${body}</p>` })
        const times = []
        for (let i = 1; i <= count; i += 1) {
          const t = performance.now()
          await notes.updateNote(id, { content: `<p>offline ${i} ${body}</p>` })
          times.push(performance.now() - t)
        }
        return times
      },
      { id: noteId, count: saves, chars: bodyChars },
    )
  const small = await offlineSaves(100)
  const large = await offlineSaves(200000)
  // The host's part alone: one key put and synced each time.
  const journalOnly = await main.evaluate(async (count) => {
    const times = []
    for (let i = 0; i < count; i += 1) {
      const t = performance.now()
      await window.nativeBridge.invoke('plugin:journal|write', { put: { bench_key: `value ${i}` }, keep: ['velnor_offline_mutations'] })
      times.push(performance.now() - t)
    }
    await window.nativeBridge.invoke('plugin:journal|write', { keep: ['velnor_offline_mutations'] })
    return times
  }, saves)
  console.log(`durable offline save, a note of 100 characters: ${figures(small)} (${saves} saves)`)
  console.log(`durable offline save, a note of 200,000 characters: ${figures(large)} (${saves} saves)`)
  console.log(`journal write alone (replace and sync): ${figures(journalOnly)} (${saves} writes)`)
} finally {
  await program.stop()
  await service.close()
}
