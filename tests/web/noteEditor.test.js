// What reads the editor's state or storage in a Vue view follows its changes; a change asks for
// one animation frame and none from within it.
import { mount } from '@vue/test-utils'
import { afterEach, expect, test, vi } from 'vitest'
import { defineComponent, h, nextTick } from 'vue'
import { NoteEditor } from '../../frontend/editor/noteEditor.js'
import { noteEditorExtensions } from '../../frontend/editor/useNoteEditor.js'

const cleanups = []
afterEach(() => {
  for (const cleanup of cleanups.splice(0)) cleanup()
  vi.restoreAllMocks()
})

const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve))
const nextTask = () => new Promise((resolve) => setTimeout(resolve))

function viewOf(read) {
  const editor = new NoteEditor({ content: '<p>plain text</p>', extensions: noteEditorExtensions() })
  const view = { renders: 0 }
  const wrapper = mount(
    defineComponent({
      render: () => {
        view.renders += 1
        return h('span', read(editor))
      },
    }),
  )
  cleanups.push(() => wrapper.unmount(), () => editor.destroy())
  return { editor, wrapper, view }
}

test('a view reading the state shows the last change in the task after the next frame', async () => {
  const { editor, wrapper } = viewOf((editor) => (editor.isActive('bold') ? 'bold' : 'plain'))
  expect(wrapper.text()).toBe('plain')
  editor.chain().selectAll().toggleBold().run()
  editor.chain().selectAll().toggleBold().toggleBold().run()
  await nextTick()
  expect(wrapper.text()).toBe('plain')
  await nextFrame()
  await nextTask()
  await nextTick()
  expect(wrapper.text()).toBe('bold')
})

test('a view reading the storage renders again after a change', async () => {
  const { editor, view } = viewOf((editor) => String(Object.keys(editor.storage).length))
  const before = view.renders
  editor.commands.insertContent('a')
  await nextFrame()
  await nextTask()
  await nextTick()
  expect(view.renders).toBe(before + 1)
})

test('a change asks for animation frames once, none from within them', async () => {
  const { editor } = viewOf((editor) => (editor.isActive('bold') ? 'bold' : 'plain'))
  const frames = vi.spyOn(globalThis, 'requestAnimationFrame')
  editor.commands.insertContent('x')
  const asked = frames.mock.calls.length
  expect(asked).toBeGreaterThan(0)
  await nextFrame()
  await nextTask()
  await nextTick()
  // The two awaits above asked for one frame of their own.
  expect(frames.mock.calls.length).toBe(asked + 1)
})
