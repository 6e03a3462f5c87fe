import { Editor } from '@tiptap/vue-3'
import { customRef } from 'vue'

// TipTap's Vue editor tells what reads its state or storage of a change two animation frames
// later. The inner request alone makes the engine draw a second frame after every key, and after
// a key the engine holds the page's other tasks until that frame is drawn, so each key waits about
// a frame longer. Here the readers hear of the change in the task after the next frame: as soon
// after the paint, with no frame of its own.
function afterNextFrameRef(value) {
  return customRef((track, trigger) => {
    let pending = false
    const notify = () => {
      pending = false
      trigger()
    }
    return {
      get() {
        track()
        return value
      },
      set(next) {
        value = next
        if (pending) return
        pending = true
        requestAnimationFrame(() => setTimeout(notify))
      },
    }
  })
}

/** The editor of `@tiptap/vue-3`, telling Vue of its changes without a frame of their own. */
export class NoteEditor extends Editor {
  constructor(options) {
    super(options)
    // The fields TipTap's own constructor fills, read by its `state` and `storage` getters and
    // set on every transaction.
    this.reactiveState = afterNextFrameRef(this.view.state)
    this.reactiveExtensionStorage = afterNextFrameRef(this.extensionStorage)
  }
}
