import { beforeEach, expect, test, vi } from 'vitest'
import { turnVisibility } from './support/visibility.js'

let exit
beforeEach(async () => {
  vi.resetModules()
  exit = await import('../../frontend/core/keepOnExit.js')
})

const pageGoes = () => window.dispatchEvent(new Event('pagehide'))

/** Registers work in every stage, the last stage first; each piece notes in `order` that it ran. */
function registerEveryStage(order) {
  const { ExitStage, keepOnExit } = exit
  keepOnExit(ExitStage.pages, { pageHide: () => order.push('page keeps its unsent work') })
  keepOnExit(ExitStage.views, { pageHide: () => order.push('view hands over its text') })
  keepOnExit(ExitStage.storage, { pageHide: () => order.push('first waiting write') })
  keepOnExit(ExitStage.storage, { pageHide: () => order.push('second waiting write') })
  keepOnExit(ExitStage.storage, { restart: () => order.push('restart only') })
}

test('the page going runs every stage in order, whatever the order of registration', () => {
  const order = []
  registerEveryStage(order)
  pageGoes()
  expect(order).toEqual(['first waiting write', 'second waiting write', 'view hands over its text', 'page keeps its unsent work'])
})

test.each([
  ['hidden: the waiting writes go, views and pages keep their work', 'hidden', ['first waiting write', 'second waiting write']],
  ['visible again: nothing runs', 'visible', []],
])('the page turning %s', (_name, state, expected) => {
  const order = []
  registerEveryStage(order)
  turnVisibility(state)
  expect(order).toEqual(expected)
})

test('a failing piece of work is logged and the work after it still runs', () => {
  vi.spyOn(console, 'error').mockImplementation(() => {})
  const later = vi.fn()
  exit.keepOnExit(exit.ExitStage.storage, {
    pageHide: () => {
      throw new Error('storage full')
    },
  })
  exit.keepOnExit(exit.ExitStage.pages, { pageHide: later })
  pageGoes()
  expect(later).toHaveBeenCalledTimes(1)
  expect(console.error).toHaveBeenCalledWith(new Error('storage full'))
  vi.restoreAllMocks()
})

test('the restart gets its work in stage order; removed work and page-only work stay out', () => {
  const { ExitStage, keepOnExit, restartWork } = exit
  const save = () => {}
  const handOver = () => {}
  const write = () => {}
  keepOnExit(ExitStage.pages, { restart: save })
  keepOnExit(ExitStage.views, { pageHide: handOver, restart: handOver })
  keepOnExit(ExitStage.storage, { restart: write })
  keepOnExit(ExitStage.storage, { restart: write })
  const remove = keepOnExit(ExitStage.storage, { restart: () => {} })
  keepOnExit(ExitStage.storage, { pageHide: () => {} })
  remove()
  expect(restartWork()).toEqual([write, handOver, save])
})
