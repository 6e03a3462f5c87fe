import { DOMSerializer, Fragment } from '@tiptap/pm/model'

// Stands where a container's children go while its own tags are serialised. A comment, so no
// text of the document can look like it; an attribute still could, which the check below catches.
const HOLE = 'velnor-children'
const HOLE_HTML = `<!--${HOLE}-->`

/**
 * The editor's HTML exactly as `getHTML()` writes it, without serialising the whole document on
 * every change. A ProseMirror node never changes and a change keeps every node it does not touch,
 * so each node's HTML is remembered by the node itself: typing in a 1 MB note serialises the one
 * paragraph it changed, the tags of the list or table around it, and joins the rest.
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

  function childrenHtml(node) {
    const parts = []
    node.forEach((child) => parts.push(nodeHtml(child)))
    return parts.join('')
  }

  return childrenHtml
}
