// What a shared note may show: anyone can open its link, so its content is cleaned of active and
// form elements first. A purifier of its own, so that no other module's hooks or settings reach it.
import DOMPurify from 'dompurify'
import { afterNextPaint } from '../afterPaint.js'
import { systemClock } from '../clock.js'

export const PUBLIC_FORBIDDEN_TAGS = Object.freeze([
  'style',
  'iframe',
  'object',
  'embed',
  'base',
  'link',
  'meta',
  'form',
  'input',
  'button',
  'textarea',
  'select',
  'option',
])

// Top-level nodes cleaned and shown at once: more than a screen of a usual note. The rest follow
// once that start is painted, in growing batches, so that a long note paints its start without
// waiting for its end and is whole soon after.
const FIRST_BATCH = 60
const LARGEST_BATCH = 1000
// Parsing a long note takes far longer than cleaning and showing its start, so the start of its
// markup is parsed on its own first.
const START_CHARS = 32768

let purifier = null

function nextTask(task) {
  const timer = systemClock.setTimeout(task, 0)
  return () => systemClock.clearTimeout(timer)
}

const parsedBody = (html) => new DOMParser().parseFromString(html, 'text/html').body

/** Cleans the nodes `holder` holds and moves the result to the end of `box`. */
function showCleaned(box, holder) {
  const cleaned = purifier.sanitize(holder, {
    FORBID_TAGS: [...PUBLIC_FORBIDDEN_TAGS],
    RETURN_DOM_FRAGMENT: true,
  })
  const root = cleaned.firstChild
  if (root) box.append(...root.childNodes)
}

/** Moves up to `count` nodes from the start of `source` into a new holder of its document. */
function takeNodes(source, count) {
  const holder = source.ownerDocument.createElement('div')
  while (holder.childNodes.length < count && source.firstChild) holder.append(source.firstChild)
  return holder
}

/**
 * The first top-level nodes of a long note's markup, parsed from its start alone: every node but
 * the last one there, which may be cut off. Null when that start holds no whole node.
 */
function startNodes(html) {
  if (html.length <= 2 * START_CHARS) return null
  const start = parsedBody(html.slice(0, START_CHARS))
  start.lastChild?.remove()
  return start.firstChild ? takeNodes(start, FIRST_BATCH) : null
}

/**
 * Removes from the start of `source` the nodes that `shown` holds, when they are the same there.
 * Markup whose start parses differently within the whole (text moved out of an open table, say)
 * answers false and leaves `source` whole.
 */
function dropShownStart(source, shown) {
  const nodes = source.childNodes
  for (let i = 0; i < shown.childNodes.length; i += 1) {
    if (!nodes[i]?.isEqualNode(shown.childNodes[i])) return false
  }
  for (let i = 0; i < shown.childNodes.length; i += 1) source.firstChild.remove()
  return true
}

/**
 * Fills `box` with the note's HTML, cleaned. The markup is parsed in an inert document (no script
 * runs and nothing loads there) and cleaned batch by batch as nodes, which also spares serialising
 * the cleaned markup and parsing it again; a long note's start is parsed and shown first, the whole
 * parsed once that start is painted. Answers a function that stops the filling.
 */
export function showPublicContent(box, html) {
  purifier ??= DOMPurify(window)
  const markup = typeof html === 'string' ? html : ''
  let cancel = () => {}
  const fill = (source, count) => {
    showCleaned(box, takeNodes(source, count))
    if (!source.firstChild) return
    const next = () => fill(source, Math.min(count * 2, LARGEST_BATCH))
    // The first batch waits for its paint; the others follow task by task, with the frames the
    // browser draws between them.
    cancel = count === FIRST_BATCH ? afterNextPaint(next) : nextTask(next)
  }
  box.replaceChildren()
  const shown = startNodes(markup)
  if (!shown) {
    fill(parsedBody(markup), FIRST_BATCH)
    return () => cancel()
  }
  showCleaned(box, shown)
  cancel = afterNextPaint(() => {
    const source = parsedBody(markup)
    // Shown differently from the whole: shown again from the whole.
    if (!dropShownStart(source, shown)) box.replaceChildren()
    if (source.firstChild) fill(source, 2 * FIRST_BATCH)
  })
  return () => cancel()
}
