// mermaid comes with the first diagram that has a source: a note without diagrams never loads it.
let mermaidLoading = null

export const MERMAID_OPTIONS = Object.freeze({
  startOnLoad: false,
  theme: 'dark',
  suppressErrorRendering: true,
  // Stated although it is mermaid's default: labels stay text and click callbacks never bind.
  securityLevel: 'strict',
})

export function loadMermaid() {
  if (!mermaidLoading) {
    mermaidLoading = import('mermaid').then((module) => module.default ?? module)
    mermaidLoading.catch(() => {
      mermaidLoading = null
    })
  }
  return mermaidLoading
}

const ID_ALPHABET = '0123456789abcdefghijklmnopqrstuvwxyz'

/** "mermaid-", the time in milliseconds, "-" and five random characters. */
export function diagramElementId(now = Date.now(), random = Math.random) {
  let suffix = ''
  for (let i = 0; i < 5; i += 1) suffix += ID_ALPHABET[Math.floor(random() * ID_ALPHABET.length)]
  return `mermaid-${now}-${suffix}`
}

export const DEFAULT_DIAGRAM = 'graph TD\n  A-->B'
