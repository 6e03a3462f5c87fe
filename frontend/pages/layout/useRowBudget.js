import { onMounted, onUnmounted, ref, watch } from 'vue'
import { idleAfterNextPaint } from '../../core/afterPaint.js'

// A tree row is never lower than this (styles/notesTree.css): no more rows than a window's
// height over it can be in view at first.
export const ROW_MIN_HEIGHT_PX = 30
export const FIRST_STEP = 100
export const LARGEST_STEP = 300

/** How many rows can show in a window `height` pixels high. */
export const rowsInView = (height) => Math.max(1, Math.ceil(height / ROW_MIN_HEIGHT_PX))

/**
 * How many rows of a long list to render: those that can be in view at once, the rest in steps
 * after the first paint, each when the page is idle, so that a list shows without waiting for
 * thousands of rows that are out of view and the window answers input meanwhile. The steps grow,
 * so that every row is in place a few frames later.
 */
export function useRowBudget(totalRows) {
  const shown = ref(rowsInView(window.innerHeight))
  let rowsPerStep = FIRST_STEP
  let cancel = null

  function showMore() {
    if (cancel || shown.value >= totalRows.value) return
    cancel = idleAfterNextPaint(() => {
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
