// The sidebar drags notes with this type; such a drop is not the editor's.
export const NOTE_DRAG_TYPE = 'application/x-velnor-note'

const isImage = (file) => typeof file?.type === 'string' && file.type.startsWith('image/')

export function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(reader.result)
    reader.onerror = () => reject(reader.error)
    reader.readAsDataURL(file)
  })
}

/**
 * Pasted and dropped images: uploaded as attachments of the note when it has an id, embedded as
 * data URLs otherwise or when the upload fails. `uploadImage(noteId, file)` answers the address
 * the uploaded image is shown by, or nothing when the service named no attachment.
 */
export function createImageInserter({ getEditor, getNoteId, uploadImage, setUploading, onUploaded }) {
  function insertImage(src) {
    const editor = getEditor()
    if (editor && !editor.isDestroyed) editor.chain().focus().insertContent({ type: 'image', attrs: { src } }).run()
  }

  async function insertFile(file) {
    const noteId = getNoteId()
    if (noteId) {
      setUploading(true)
      try {
        const src = await uploadImage(noteId, file)
        if (src) {
          insertImage(src)
          onUploaded()
          return
        }
      } catch (error) {
        console.error('Image upload failed, falling back to base64:', error)
      } finally {
        setUploading(false)
      }
    }
    try {
      insertImage(await readAsDataUrl(file))
    } catch (error) {
      console.error(error)
    }
  }

  return {
    insertFile,

    /** ProseMirror's handleDrop: a drop with files is ours, images or not; note drags are swallowed. */
    handleDrop(_view, event) {
      const transfer = event.dataTransfer
      if (transfer && Array.from(transfer.types ?? []).includes(NOTE_DRAG_TYPE)) {
        event.preventDefault()
        return true
      }
      const files = Array.from(transfer?.files ?? [])
      if (!files.length) return false
      event.preventDefault()
      for (const file of files) if (isImage(file)) void insertFile(file)
      return true
    },

    /** ProseMirror's handlePaste: the first image item wins and the rest of the clipboard is left. */
    handlePaste(_view, event) {
      const items = Array.from(event.clipboardData?.items ?? [])
      const item = items.find((entry) => typeof entry.type === 'string' && entry.type.startsWith('image/'))
      if (!item) return false
      event.preventDefault()
      const file = item.getAsFile()
      if (file) void insertFile(file)
      return true
    },
  }
}
