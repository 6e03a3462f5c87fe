import { onMounted, onUnmounted, ref, watch } from 'vue'
import { afterNextPaint } from '../../core/afterPaint.js'

export const FIRST_ROWS = 100
export const FIRST_STEP = 100
export const LARGEST_STEP = 300

/**
 * How many rows of a long list to render: the first ones at once, the rest in steps after the
 * first paint, so that a list shows without waiting for thousands of rows that are out of view.
 * The step right after the first paint is small, so that the window answers at once; the steps
 * then grow, so that every row is in place a few frames later.
 */
export function useRowBudget(totalRows) {
  const shown = ref(FIRST_ROWS)
  let rowsPerStep = FIRST_STEP
  let cancel = null

  function showMore() {
    if (cancel || shown.value >= totalRows.value) return
    cancel = afterNextPaint(() => {
      cancel = null
      shown.value += rowsPerStep
      rowsPerStep = Math.min(rowsPerStep * 2, LARGEST_STEP)
      showMore()
    })
  }

  onMounted(showMore)
  watch(totalRows, showMore)
  onUnmounted(() => cancel?.())
  return shown
}
