// The attachment panel's state and actions over the attachment endpoints. Replies that are no
// longer the latest ask (a list of the note shown before, the contents of a file the user has
// since closed or replaced in the preview) are dropped before anything is made of them.
import { onScopeDispose, ref, watch } from 'vue'
import { MAX_FILE_NAME_BYTES, fitFileName } from '../../../core/fileNames.js'
import { isTemporaryId } from '../../../core/notes/noteRecords.js'
import { previewBlobType, previewKind } from './attachmentKinds.js'

/** @typedef {import('../../../core/records.js').Attachment} Attachment */

const browserUrls = {
  create: (blob) => URL.createObjectURL(blob),
  release: (url) => URL.revokeObjectURL(url),
}

// Until a download is complete the engine writes it under its name with ".download" appended,
// and that name too must fit the file system.
const DOWNLOAD_NAME_BYTES = MAX_FILE_NAME_BYTES - '.download'.length

/** A note the service knows: not empty and not only local. */
export const isServiceNoteId = (id) => typeof id === 'string' && id !== '' && !isTemporaryId(id)

/** Saves `blob` under `filename` through a download link, as a user's click on one would. */
export function startDownload(blob, filename, { urls = browserUrls, doc = document } = {}) {
  const url = urls.create(blob)
  const link = doc.createElement('a')
  link.href = url
  link.download = filename
  link.style.display = 'none'
  doc.body.appendChild(link)
  link.click()
  link.remove()
  // The click only starts the download; the engine has taken the address by the next task.
  setTimeout(() => urls.release(url), 0)
}

/**
 * `noteId` is a getter; `endpoints` has list, upload, contents and remove; `onCount(n)` hears
 * the number of attachments after every load and every deletion.
 */
export function useAttachments({ noteId, endpoints, onCount, urls = browserUrls, download = startDownload }) {
  /** @type {import('vue').Ref<Attachment[]>} */
  const list = ref([])
  const uploading = ref(false)
  const dragOver = ref(false)
  const preview = ref(null)
  const previewUrl = ref(null)
  const previewKindShown = ref(null)
  const previewText = ref('')

  let listAsk = 0
  let previewAsk = 0
  let disposed = false

  async function load() {
    const ask = ++listAsk
    const id = noteId()
    if (!isServiceNoteId(id)) {
      list.value = []
      onCount(0)
      return
    }
    let records
    try {
      const answer = await endpoints.list(id)
      records = Array.isArray(answer) ? answer : []
    } catch {
      records = []
    }
    if (disposed || ask !== listAsk) return
    list.value = records
    onCount(records.length)
  }

  async function upload(files) {
    const chosen = Array.from(files ?? [])
    if (chosen.length === 0) return
    const id = noteId()
    uploading.value = true
    try {
      // A note that only exists here has no attachments on the service to add to yet.
      if (!isServiceNoteId(id)) throw new Error('The note is not saved on the server yet')
      for (const file of chosen) await endpoints.upload(id, file)
    } catch (error) {
      console.error('Upload failed:', error)
      return
    } finally {
      uploading.value = false
    }
    await load()
  }

  function releasePreviewUrl() {
    if (previewUrl.value) urls.release(previewUrl.value)
    previewUrl.value = null
  }

  function closePreview() {
    previewAsk += 1
    releasePreviewUrl()
    preview.value = null
    previewKindShown.value = null
    previewText.value = ''
  }

  async function downloadAttachment(attachment) {
    let blob
    try {
      blob = await endpoints.contents(attachment.id)
    } catch (error) {
      console.error('Download failed:', error)
      return
    }
    // Saved, never shown: the served type has no say in how the engine treats the file. The
    // save dialog proposes the name given here.
    download(new Blob([blob], { type: 'application/octet-stream' }), fitFileName(attachment.filename, DOWNLOAD_NAME_BYTES))
  }

  async function open(attachment) {
    const kind = previewKind(attachment.mime_type)
    if (!kind) return downloadAttachment(attachment)
    const ask = ++previewAsk
    releasePreviewUrl()
    let blob, text
    try {
      const served = await endpoints.contents(attachment.id)
      blob = new Blob([served], { type: previewBlobType(kind, attachment.mime_type) })
      if (kind === 'text') text = await blob.text()
    } catch (error) {
      if (!disposed && ask === previewAsk) console.error('Preview failed:', error)
      return
    }
    if (disposed || ask !== previewAsk) return
    previewUrl.value = urls.create(blob)
    previewKindShown.value = kind
    previewText.value = text ?? ''
    preview.value = attachment
  }

  async function remove(attachment) {
    try {
      await endpoints.remove(attachment.id)
    } catch (error) {
      console.error('Delete failed:', error)
      return
    }
    if (disposed) return
    list.value = list.value.filter((entry) => entry.id !== attachment.id)
    onCount(list.value.length)
  }

  function dragEnter(event) {
    if (!Array.from(event.dataTransfer?.types ?? []).includes('Files')) return
    dragOver.value = true
    event.dataTransfer.dropEffect = 'copy'
  }

  function drop(event) {
    dragOver.value = false
    upload(event.dataTransfer?.files)
  }

  watch(noteId, () => load(), { immediate: true })

  onScopeDispose(() => {
    disposed = true
    releasePreviewUrl()
  })

  return {
    list,
    uploading,
    dragOver,
    preview,
    previewUrl,
    previewKind: previewKindShown,
    previewText,
    load,
    upload,
    open,
    closePreview,
    download: downloadAttachment,
    remove,
    dragEnter,
    dragLeave: () => {
      dragOver.value = false
    },
    drop,
  }
}
