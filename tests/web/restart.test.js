import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { StorageKeys } from '../../frontend/core/storage.js'

let calls
let restart
beforeEach(async () => {
  vi.resetModules()
  calls = []
  window.nativeBridge = {
    invoke(key) {
      calls.push(key)
      return Promise.resolve(null)
    },
  }
  restart = await import('../../frontend/core/restart.js')
})

afterEach(() => {
  vi.useRealTimers()
  vi.restoreAllMocks()
  delete window.nativeBridge
})

test('the restart is asked for only after every registered flush has finished', async () => {
  const order = []
  restart.onBeforeRestart(() => order.push('sync flush'))
  restart.onBeforeRestart(async () => {
    await new Promise((resolve) => setTimeout(resolve, 20))
    order.push('slow save')
  })
  window.nativeBridge.invoke = (key) => {
    order.push(key)
    return Promise.resolve(null)
  }
  await restart.restartApp()
  expect(order).toEqual(['sync flush', 'slow save', 'plugin:process|restart'])
})

test('a flush that fails is logged and does not keep the program from restarting', async () => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
  restart.onBeforeRestart(() => {
    throw new Error('storage full')
  })
  await restart.restartApp()
  expect(calls).toEqual(['plugin:process|restart'])
  expect(console.error).toHaveBeenCalledWith('Writing before the restart failed:', new Error('storage full'))
})

test('a flush that hangs holds the restart for at most the limit', async () => {
  vi.useFakeTimers()
  restart.onBeforeRestart(() => new Promise(() => {}))
  const done = restart.restartApp()
  await vi.advanceTimersByTimeAsync(restart.RESTART_FLUSH_LIMIT_MS - 1)
  expect(calls).toEqual([])
  await vi.advanceTimersByTimeAsync(1)
  await done
  expect(calls).toEqual(['plugin:process|restart'])
})

test('a removed flush no longer runs; a refused restart rejects with the host text', async () => {
  const flush = vi.fn()
  const remove = restart.onBeforeRestart(flush)
  remove()
  window.nativeBridge.invoke = () => Promise.reject('restart refused')
  await expect(restart.restartApp()).rejects.toBe('restart refused')
  expect(flush).not.toHaveBeenCalled()
})

test('the notes store writes its pending cached list before a restart', async () => {
  const { createPinia, setActivePinia } = await import('pinia')
  setActivePinia(createPinia())
  localStorage.clear()
  const notes = await import('../../frontend/core/notes/notesStore.js')
  notes.createNotesStore({ useApi: () => ({}), getServerBase: () => 'http://127.0.0.1:9' })
  vi.useFakeTimers()
  const store = notes.useNotesStore()
  await store.updateNote('temp_x', { content: '<p>x</p>' })
  expect(localStorage.getItem(StorageKeys.cachedNotes)).toBe(null)
  await restart.restartApp()
  // The write was still waiting for its timer; the restart made it happen first.
  expect(JSON.parse(localStorage.getItem(StorageKeys.cachedNotes))).toEqual([])
  // The local change asked first whether the disk takes it.
  expect(calls).toEqual(['plugin:page-storage|status', 'plugin:process|restart'])
})
