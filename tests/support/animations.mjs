// Waits for a page's transitions to end, so that what a check reads is where things come to rest.
// Endless ones (spinners) are left to run; a cancelled one counts as ended.
export const settleAnimations = (page) =>
  page.evaluate(() =>
    Promise.all(
      document
        .getAnimations()
        .filter((animation) => Number.isFinite(animation.effect?.getComputedTiming().endTime))
        .map((animation) => animation.finished.catch(() => {})),
    ),
  )
