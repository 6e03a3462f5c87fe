// The search dialog's state, kept by the layout: whether it is open, the query, the 200 ms pause,
// the reply turned into rows, the selection. Only the latest query's reply is used, and none
// after the dialog has closed.
import { onBeforeUnmount, ref } from 'vue'
import { errorText } from '../../core/httpError.js'
import { buildSearchResults } from './searchResults.js'

export const SEARCH_PAUSE_MS = 200

/** `search(query)` asks the service; `storeNotes()` gives the notes store's list for names. */
export function useSearchDialog({ search, storeNotes }) {
  const open = ref(false)
  const query = ref('')
  const results = ref([])
  const loading = ref(false)
  const selected = ref(0)
  const failure = ref('')
  let timer = null
  // Counts queries and closings: a reply whose number is no longer current is dropped.
  let generation = 0

  const stopTimer = () => {
    if (timer !== null) clearTimeout(timer)
    timer = null
  }

  function reset() {
    stopTimer()
    generation += 1
    query.value = ''
    results.value = []
    loading.value = false
    selected.value = 0
    failure.value = ''
  }

  /** Opening always starts afresh, whatever was searched before. */
  function show() {
    reset()
    open.value = true
  }

  /** Closing also stops the timer and drops a reply still on its way. */
  function close() {
    reset()
    open.value = false
  }

  async function runSearch(trimmed, mine) {
    try {
      const reply = await search(trimmed)
      if (mine !== generation) return
      results.value = buildSearchResults(reply, trimmed, storeNotes())
      failure.value = ''
    } catch (error) {
      if (mine !== generation) return
      results.value = []
      failure.value = errorText(error, 'Search failed')
    } finally {
      if (mine === generation) loading.value = false
    }
  }

  function onInput() {
    stopTimer()
    generation += 1
    const trimmed = query.value.trim()
    if (!trimmed) {
      results.value = []
      failure.value = ''
      loading.value = false
      return
    }
    loading.value = true
    selected.value = 0
    const mine = generation
    timer = setTimeout(() => {
      timer = null
      void runSearch(trimmed, mine)
    }, SEARCH_PAUSE_MS)
  }

  function move(step) {
    const count = results.value.length
    if (count === 0) return
    selected.value = (selected.value + step + count) % count
  }

  const selectedResult = () => results.value[selected.value] ?? null

  onBeforeUnmount(stopTimer)

  return { open, query, results, loading, selected, failure, show, close, onInput, move, selectedResult }
}
