import { DOMSerializer, Fragment } from '@tiptap/pm/model'

// Stands where a container's children go while its own tags are serialised. A comment, so no
// text of the document can look like it; an attribute still could, which the check below catches.
const HOLE = 'velnor-children'
const HOLE_HTML = `<!--${HOLE}-->`
// Children per joined chunk, on average.
const CHUNK = 64

/**
 * The editor's HTML exactly as `getHTML()` writes it, without serialising the whole document on
 * every change. A ProseMirror node never changes and a change keeps every node it does not touch,
 * so each node's HTML is remembered by the node itself: typing in a 1 MB note serialises the one
 * paragraph it changed, the tags of the list or table around it, and joins the rest by chunks.
 */
export function createDocumentHtml(schema) {
  const serializer = DOMSerializer.fromSchema(schema)
  // Serialised in a document of its own, as `getHTML()` does, so nothing loads or runs.
  const container = document.implementation.createHTMLDocument().createElement('div')
  const known = new WeakMap()

  function htmlOfDom(dom) {
    container.appendChild(dom)
    const html = container.innerHTML
    container.textContent = ''
    return html
  }

  // The node with its marks, as the whole document's serialisation writes it.
  const serialised = (node) => htmlOfDom(serializer.serializeFragment(Fragment.from(node)))

  // Inline content is written as one piece: marks there span neighbouring nodes.
  function containerHtml(node) {
    const { dom, contentDOM } = DOMSerializer.renderSpec(document, serializer.nodes[node.type.name](node), null, node.attrs)
    if (!contentDOM) return htmlOfDom(dom)
    contentDOM.appendChild(document.createComment(HOLE))
    const shell = htmlOfDom(dom)
    const at = shell.indexOf(HOLE_HTML)
    if (at < 0 || shell.indexOf(HOLE_HTML, at + 1) >= 0) return serialised(node)
    return shell.slice(0, at) + childrenHtml(node) + shell.slice(at + HOLE_HTML.length)
  }

  function nodeHtml(node) {
    let html = known.get(node)
    if (html === undefined) {
      html = node.isLeaf || node.inlineContent || node.marks.length ? serialised(node) : containerHtml(node)
      known.set(node, html)
    }
    return html
  }

  // A long run of children is joined in chunks, each remembered by its first child with the
  // children it holds: a key then joins the chunk it touched and a hundred or so chunk strings,
  // not every block of the note. A chunk ends after a child drawn to end one, so a block put in
  // or taken out moves no boundary elsewhere.
  const chunks = new WeakMap()
  const endsChunk = new WeakMap()
  let seen = 0

  // Every CHUNK-th block seen ends a chunk; a block made by an edit counts on from there.
  function chunkEnd(child) {
    let ends = endsChunk.get(child)
    if (ends === undefined) {
      seen += 1
      ends = seen % CHUNK === 0
      endsChunk.set(child, ends)
    }
    return ends
  }

  function cachedChunk(node, from) {
    const chunk = chunks.get(node.child(from))
    if (!chunk) return null
    const { children } = chunk
    const end = from + children.length
    if (end > node.childCount || (!chunk.cut && end !== node.childCount)) return null
    for (let i = 1; i < children.length; i += 1) if (node.child(from + i) !== children[i]) return null
    return chunk
  }

  function newChunk(node, from) {
    const children = []
    const parts = []
    let cut = false
    for (let i = from; i < node.childCount && !cut; i += 1) {
      const child = node.child(i)
      children.push(child)
      parts.push(nodeHtml(child))
      cut = chunkEnd(child)
    }
    const chunk = { children, html: parts.join(''), cut }
    chunks.set(children[0], chunk)
    return chunk
  }

  function childrenHtml(node) {
    const parts = []
    if (node.childCount < CHUNK) {
      node.forEach((child) => parts.push(nodeHtml(child)))
      return parts.join('')
    }
    // Concatenated rather than joined: the engine keeps the pieces and copies them into one
    // string only when the whole is read, so a key allocates no new copy of the note.
    let html = ''
    for (let from = 0; from < node.childCount; ) {
      const chunk = cachedChunk(node, from) ?? newChunk(node, from)
      html += chunk.html
      from += chunk.children.length
    }
    return html
  }

  return childrenHtml
}
