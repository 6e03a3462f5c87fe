// What the sidebar's corner shows of the signed-in user.

// A whole character, so that a name starting with an emoji or another astral character keeps it.
const firstCharacter = (text) => Array.from(text)[0] ?? ''

/** The avatar letter: the first character, in capitals, of the display name, else the e-mail, else "U". */
export function avatarLetter(user) {
  const source = user?.display_name || user?.email
  return source ? firstCharacter(source).toUpperCase() : 'U'
}

/** The name shown: the display name, else the e-mail, else "User". */
export const shownName = (user) => user?.display_name || user?.email || 'User'
