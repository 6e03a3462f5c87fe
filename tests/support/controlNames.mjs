// The names that the engine itself gives a page's controls, read from its accessibility tree over
// CDP. axe works its names out on its own and reads an icon font's glyph as no text; the engine
// puts the glyph, a character of the private use area, into the name that a screen reader speaks.

const CONTROL_ROLES = new Set([
  'button',
  'checkbox',
  'heading',
  'combobox',
  'image',
  'link',
  'listbox',
  'menuitem',
  'option',
  'radio',
  'searchbox',
  'slider',
  'spinbutton',
  'switch',
  'tab',
  'textbox',
])

// U+E000 to U+F8FF: where icon fonts keep their glyphs. Headings count too: an icon inside one
// would be spoken with its text.
const PRIVATE_USE = /[\uE000-\uF8FF]/

/** Every control of `page` that the engine exposes, as {role, name}, in tree order. */
export async function controlNames(context, page) {
  const session = await context.newCDPSession(page)
  try {
    const { nodes } = await session.send('Accessibility.getFullAXTree')
    const controls = nodes
      .filter((node) => !node.ignored && CONTROL_ROLES.has(node.role?.value))
      .map((node) => ({ role: node.role.value, name: String(node.name?.value ?? '') }))
    // A page always has some: none means the tree was not read.
    if (controls.length === 0) throw new Error(`the accessibility tree of ${page.url()} holds no control`)
    return controls
  } finally {
    await session.detach().catch(() => {})
  }
}

/** The controls whose name is empty or holds an icon's glyph. */
export const badlyNamed = (controls) => controls.filter(({ name }) => name.trim() === '' || PRIVATE_USE.test(name))

/** Every node of `page` that the engine exposes, as {role, name, description, checked}, in tree order. */
export async function exposedNodes(context, page) {
  const session = await context.newCDPSession(page)
  try {
    const { nodes } = await session.send('Accessibility.getFullAXTree')
    return nodes
      .filter((node) => !node.ignored)
      .map((node) => ({
        role: node.role?.value,
        name: String(node.name?.value ?? ''),
        description: String(node.description?.value ?? ''),
        checked: node.properties?.find((property) => property.name === 'checked')?.value.value ?? null,
      }))
  } finally {
    await session.detach().catch(() => {})
  }
}
