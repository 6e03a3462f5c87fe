// KaTeX comes with the first formula that has a source: a note without formulas never loads it.
import { escapeHtml } from '../core/html/escapeHtml.js'

let katexLoading = null

export function loadKatex() {
  if (!katexLoading) {
    katexLoading = Promise.all([import('katex'), import('katex/dist/katex.css')]).then(([module]) => module.default ?? module)
    // A failed load may be retried by the next formula.
    katexLoading.catch(() => {
      katexLoading = null
    })
  }
  return katexLoading
}

/** Whether a source needs KaTeX at all; an empty one is drawn as the view's empty text. */
export const formulaIsEmpty = (source) => String(source ?? '').trim() === ''

/**
 * A formula's HTML through a loaded KaTeX. `trust` stays off, so commands such as \href and
 * \htmlId are drawn as errors and never become links or attributes.
 */
export function renderFormulaWith(katex, source, displayMode) {
  try {
    return katex.renderToString(String(source), { throwOnError: false, displayMode })
  } catch {
    return `<span class="math-error">${escapeHtml(source)}</span>`
  }
}

export const EMPTY_INLINE_FORMULA = '<span style="opacity:0.3;font-style:italic">f(x)</span>'

/** The HTML of a formula: empty text (block) or the faint placeholder (inline) for no source. */
export async function renderFormula(source, displayMode) {
  if (formulaIsEmpty(source)) return displayMode ? '' : EMPTY_INLINE_FORMULA
  const katex = await loadKatex()
  return renderFormulaWith(katex, source, displayMode)
}
