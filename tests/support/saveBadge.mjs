// The note page's save badge as a page of the app shows it, in the browser or the program's own
// engine: every text it shows, in turn, from the moment a test starts watching.

/** Starts recording each text the save badge shows. */
export function watchSaveBadge(page) {
  return page.evaluate(() => {
    window.__badges = []
    new MutationObserver(() => {
      const text = document.querySelector('.save-badge')?.textContent.trim() ?? ''
      if (window.__badges.at(-1) !== text) window.__badges.push(text)
    }).observe(document.body, { subtree: true, childList: true, characterData: true })
  })
}

/** The texts the badge has shown since `watchSaveBadge`, in turn, without its empty moments. */
export const badgeTexts = (page) => page.evaluate(() => window.__badges.filter((text) => text !== ''))

/** Waits until the badge shows `text`. */
export const badgeShows = (page, text, { timeout = 30000 } = {}) =>
  page.waitForFunction((wanted) => document.querySelector('.save-badge')?.textContent.trim() === wanted, text, { timeout })
