export const DISPLAY_URL_LIMIT = 50

/** An address as the tooltip shows it: whole up to 50 characters, else 47 and "...". */
export function displayUrl(url) {
  const text = String(url ?? '')
  return text.length <= DISPLAY_URL_LIMIT ? text : `${text.slice(0, DISPLAY_URL_LIMIT - 3)}...`
}

/** The tooltip's place in the wrapper: 4px under the reference, never left of the wrapper. */
export function tooltipPlacement(reference, wrapper) {
  return {
    top: reference.bottom - wrapper.top + 4,
    left: Math.max(0, reference.left - wrapper.left),
  }
}
