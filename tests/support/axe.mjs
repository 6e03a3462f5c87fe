// The accessibility checker axe-core, run inside a page of the app: in the test browser and, over
// CDP, in the program's own engine. Its built file is injected, so the page needs nothing of it.
import { readFileSync } from 'node:fs'
import { createRequire } from 'node:module'

const AXE_SOURCE = readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8')

/** The findings only reported: the colours and the link style are the theme's own. */
export const REPORTED_ONLY = ['color-contrast', 'link-in-text-block']

/** The version of axe-core that the tests run. */
export const AXE_VERSION = JSON.parse(readFileSync(createRequire(import.meta.url).resolve('axe-core/package.json'), 'utf8')).version

/**
 * Runs axe on the whole document of `page` and answers its violations, each as
 * {id, impact, targets, texts}: the rule, how much it matters, the elements it found and the
 * start of their text. A rule that
 * could not run in the page (an engine without something axe uses, say) throws: its finding would
 * otherwise be missing without a word.
 */
export async function axeViolations(page) {
  const injected = await page.evaluate(() => typeof window.axe === 'object')
  if (!injected) await page.evaluate(AXE_SOURCE)
  const { violations, failedRules } = await page.evaluate(async () => {
    const results = await window.axe.run(document, { resultTypes: ['violations'] })
    return {
      violations: results.violations.map((violation) => ({
        id: violation.id,
        impact: violation.impact,
        targets: violation.nodes.map((node) => node.target.join(' ')),
        texts: violation.nodes.map((node) => document.querySelector(node.target.join(' '))?.textContent.trim().slice(0, 40) ?? ''),
      })),
      failedRules: results.incomplete.filter((rule) => rule.error).map((rule) => `${rule.id}: ${rule.error.message}`),
    }
  })
  if (failedRules.length > 0) throw new Error(`axe could not run ${failedRules.join('; ')}`)
  return violations
}

/** The violations split into those that count and those only reported. */
export function splitFindings(violations) {
  return {
    counting: violations.filter((violation) => !REPORTED_ONLY.includes(violation.id)),
    reported: violations.filter((violation) => REPORTED_ONLY.includes(violation.id)),
  }
}

/** One line per rule: "view: impact rule ×count: element "text" | …", for the run's output. */
export function findingLines(view, violations) {
  return violations.map((violation) => {
    const found = violation.targets.map((target, index) => `${target} ${JSON.stringify(violation.texts[index])}`)
    return `${view}: ${violation.impact} ${violation.id} ×${violation.targets.length}: ${found.join(' | ')}`
  })
}

/** A failure message naming every counting violation with the elements it found. */
export function describeViolations(view, violations) {
  return violations
    .map((violation) => `${view}: ${violation.impact} ${violation.id} on ${violation.targets.join(', ')}`)
    .join('\n')
}
