import { Node, mergeAttributes } from '@tiptap/core'
import { VueNodeViewRenderer } from '@tiptap/vue-3'
import ResizableImageView from './ResizableImageView.vue'

const ALIGNMENTS = ['left', 'center', 'right']

/** The `style` attribute that places an image by its alignment and gives it its width. */
export function renderImageStyle({ alignment, width }) {
  const parts = []
  if (alignment === 'left') parts.push('margin-right:auto')
  else if (alignment === 'right') parts.push('margin-left:auto')
  else parts.push('margin-left:auto', 'margin-right:auto')
  parts.push('display:block', 'max-width:100%')
  if (width !== null && width !== undefined && width !== '') {
    parts.push(typeof width === 'number' ? `width:${width}px` : `width:${width}`)
  }
  return parts.join(';')
}

export function parseImageAlignment(element) {
  const value = element.getAttribute('data-alignment')
  return ALIGNMENTS.includes(value) ? value : 'center'
}

/**
 * The width written by `renderImageStyle`: pixels as a number, any other CSS length as its text,
 * so that every width the format writes reads back; else the element's `width` attribute.
 */
export function parseImageWidth(element) {
  const declared = /(?:^|;)\s*width\s*:\s*([^;]+)/i.exec(element.getAttribute('style') ?? '')
  if (declared) {
    const value = declared[1].trim()
    const pixels = /^(\d+(?:\.\d+)?)px$/i.exec(value)
    if (pixels) return Number(pixels[1])
    if (value) return value
  }
  const attribute = element.getAttribute('width')
  if (attribute !== null && attribute.trim() !== '') {
    const number = Number(attribute)
    if (Number.isFinite(number)) return number
  }
  return null
}

export const Image = Node.create({
  name: 'image',
  group: 'block',
  atom: true,
  draggable: true,

  addOptions() {
    return { HTMLAttributes: {}, resolveSrc: null }
  },

  addAttributes() {
    return {
      src: { default: null, parseHTML: (element) => element.getAttribute('src'), renderHTML: () => ({}) },
      alt: { default: null, parseHTML: (element) => element.getAttribute('alt'), renderHTML: () => ({}) },
      title: { default: null, parseHTML: (element) => element.getAttribute('title'), renderHTML: () => ({}) },
      width: { default: null, parseHTML: parseImageWidth, renderHTML: () => ({}) },
      alignment: { default: 'center', parseHTML: parseImageAlignment, renderHTML: () => ({}) },
    }
  },

  parseHTML() {
    return [{ tag: 'img[src]' }]
  },

  renderHTML({ node, HTMLAttributes }) {
    const { src, alt, title, width, alignment } = node.attrs
    const attributes = { ...mergeAttributes(this.options.HTMLAttributes, HTMLAttributes), src }
    if (alt) attributes.alt = alt
    if (title) attributes.title = title
    attributes.style = renderImageStyle({ alignment, width })
    attributes['data-alignment'] = ALIGNMENTS.includes(alignment) ? alignment : 'center'
    // A real element rather than an output array: ProseMirror writes such an array's style
    // through `style.cssText`, which respaces the string, and the format fixes it as written here.
    const element = document.createElement('img')
    for (const [name, value] of Object.entries(attributes)) {
      if (value !== null && value !== undefined) element.setAttribute(name, String(value))
    }
    return element
  },

  addNodeView() {
    return VueNodeViewRenderer(ResizableImageView)
  },
})
