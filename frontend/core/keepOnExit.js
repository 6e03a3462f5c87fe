// What must be kept when the page goes away (Exit, a reload) or the program restarts. The work
// registers here and runs from the one pagehide listener and before every restart, stage by stage,
// in the order of registration within a stage:
// - `storage`: writes that wait for a quiet moment (note copies, the note list);
// - `views`: views hand what they hold unparsed to their page;
// - `pages`: pages keep, or send, what has not reached the service; they store what they keep
//   themselves, so nothing they hand on waits for the first stage.

export const ExitStage = Object.freeze({ storage: 0, views: 1, pages: 2 })

const entries = []

/**
 * Registers work for the end of the page: `pageHide` runs as the page goes and cannot wait;
 * `restart` runs before a restart and may answer a promise. Either may be left out. Registering
 * the same work again changes nothing. Answers its removal.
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

function keepAsThePageGoes() {
  for (const { pageHide } of [...entries]) {
    if (!pageHide) continue
    // One failure must not cost the work after it.
    try {
      pageHide()
    } catch (error) {
      console.error(error)
    }
  }
}

if (typeof window !== 'undefined') window.addEventListener('pagehide', keepAsThePageGoes)
