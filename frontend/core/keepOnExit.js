// What must be kept when the page goes away (Exit, a reload) or the program restarts. The work
// registers here and runs from the page's one pagehide listener and before every restart, stage by
// stage, in the order of registration within a stage:
// - `storage`: writes that wait for a quiet moment (note copies, the note list). They run as soon
//   as the page is hidden too: a hidden page runs its timers seldom and may be ended without
//   going (the program killed);
// - `views`: views hand what they hold unparsed to their page;
// - `pages`: pages keep, or send, what has not reached the service; they store what they keep
//   themselves, so nothing they hand on waits for the first stage. A page merely hidden is still
//   at work: these two stages wait for it to go.

export const ExitStage = Object.freeze({ storage: 0, views: 1, pages: 2 })

const entries = []

/**
 * Registers work for the end of the page: `pageHide` runs as the page goes (for `storage`, also
 * as it is hidden) and cannot wait; `restart` runs before a restart and may answer a promise.
 * Either may be left out. Registering the same work again changes nothing. Answers its removal.
 */
export function keepOnExit(stage, { pageHide, restart }) {
  let entry = entries.find((other) => other.stage === stage && other.pageHide === pageHide && other.restart === restart)
  if (!entry) {
    entry = { stage, pageHide, restart }
    const after = entries.findIndex((other) => other.stage > stage)
    entries.splice(after < 0 ? entries.length : after, 0, entry)
  }
  return () => {
    const index = entries.indexOf(entry)
    if (index >= 0) entries.splice(index, 1)
  }
}

/** The work to run before a restart, in order. */
export const restartWork = () => entries.filter((entry) => entry.restart).map((entry) => entry.restart)

/** Runs the `pageHide` work of the stages that `runs(stage)` names, in order. */
function keepNow(runs) {
  for (const { stage, pageHide } of [...entries]) {
    if (!pageHide || !runs(stage)) continue
    // One failure must not cost the work after it.
    try {
      pageHide()
    } catch (error) {
      console.error(error)
    }
  }
}

if (typeof window !== 'undefined') window.addEventListener('pagehide', () => keepNow(() => true))
if (typeof document !== 'undefined') {
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') keepNow((stage) => stage === ExitStage.storage)
  })
}
