// The settings page's sections as its tests find them, in the browser and in the real program.

/** The message line of the section headed `title`. */
export const messageOf = (page, title) => page.locator('.settings-card', { has: page.getByRole('heading', { name: title }) }).locator('.msg')
