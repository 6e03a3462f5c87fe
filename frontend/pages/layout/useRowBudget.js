import { onMounted, onUnmounted, ref, watch } from 'vue'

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
  let frame = 0
  let step = 0

  function showMore() {
    if (frame || step || shown.value >= totalRows.value) return
    // A frame is drawn between an animation frame's callback and the task that it schedules.
    frame = requestAnimationFrame(() => {
      frame = 0
      step = setTimeout(() => {
        step = 0
        shown.value += rowsPerStep
        rowsPerStep = Math.min(rowsPerStep * 2, LARGEST_STEP)
        showMore()
      }, 0)
    })
  }

  onMounted(showMore)
  watch(totalRows, showMore)
  onUnmounted(() => {
    cancelAnimationFrame(frame)
    clearTimeout(step)
  })
  return shown
}
