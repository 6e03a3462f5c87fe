import { afterEach, describe, expect, test, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import {
  attachmentIcon,
  previewBlobType,
  previewKind,
  sizeText,
} from '../../frontend/pages/note/attachments/attachmentKinds.js'
import { useAttachments } from '../../frontend/pages/note/attachments/useAttachments.js'

const XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet'
const DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document'

describe('list icon', () => {
  test.each([
    ['image/png', 'pi pi-image'],
    ['image/svg+xml', 'pi pi-image'],
    ['application/pdf', 'pi pi-file-pdf'],
    [XLSX, 'pi pi-file-excel'],
    ['application/vnd.ms-excel', 'pi pi-file-excel'],
    [DOCX, 'pi pi-file-word'],
    ['application/msword', 'pi pi-file-word'],
    ['text/plain', 'pi pi-file-edit'],
    ['text/html', 'pi pi-file-edit'],
    ['application/zip', 'pi pi-file'],
    ['application/pdf+x', 'pi pi-file'],
    ['', 'pi pi-file'],
    [undefined, 'pi pi-file'],
  ])('%s → %s', (type, icon) => {
    expect(attachmentIcon(type)).toBe(icon)
  })
})

describe('preview kind', () => {
  test.each([
    ['image/png', 'image'],
    ['image/svg+xml', 'image'],
    ['application/pdf', 'pdf'],
    ['text/plain', 'text'],
    ['text/html', 'text'],
    ['application/json', 'text'],
    ['application/xml', 'text'],
    ['application/zip', null],
    ['application/json5', null],
    [XLSX, null],
    [null, null],
  ])('%s → %s', (type, kind) => {
    expect(previewKind(type)).toBe(kind)
  })
})

describe('preview blob type ignores what the file was served as', () => {
  test.each([
    ['image', 'image/png', 'image/png'],
    ['pdf', 'application/pdf', 'application/pdf'],
    ['text', 'text/html', 'text/plain'],
    ['text', 'application/json', 'text/plain'],
  ])('%s of %s → %s', (kind, type, expected) => {
    expect(previewBlobType(kind, type)).toBe(expected)
  })
})

describe('size text', () => {
  test.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [1024 * 1024 - 1, '1024.0 KB'],
    [1048576, '1.0 MB'],
    [5.25 * 1024 * 1024, '5.3 MB'],
    [undefined, '0 B'],
  ])('%s bytes → %s', (bytes, text) => {
    expect(sizeText(bytes)).toBe(text)
  })
})

// A promise with its resolve and reject, for replies a test answers when it chooses.
function deferred() {
  let resolve, reject
  const promise = new Promise((yes, no) => {
    resolve = yes
    reject = no
  })
  return { promise, resolve, reject }
}

const record = (id, mime_type = 'text/plain', filename = `${id}.txt`) => ({ id, filename, mime_type, size: 10 })

const scopes = []
afterEach(() => {
  for (const scope of scopes.splice(0)) scope.stop()
  vi.restoreAllMocks()
})

/** The panel's logic on `noteId`, with endpoints from `overrides` and recorded URLs and counts. */
function panel(noteId = 'n1', overrides = {}) {
  const id = ref(noteId)
  const calls = []
  const counts = []
  const made = []
  const released = []
  const downloads = []
  const endpoints = {
    list: vi.fn(async (note) => (calls.push(['list', note]), [])),
    upload: vi.fn(async (note, file) => calls.push(['upload', note, file.name])),
    contents: vi.fn(async (attachmentId) => (calls.push(['contents', attachmentId]), new Blob(['bytes'], { type: 'text/html' }))),
    remove: vi.fn(async (attachmentId) => calls.push(['remove', attachmentId])),
    ...overrides,
  }
  const urls = {
    create: (blob) => (made.push(blob), `blob:test/${made.length}`),
    release: (url) => released.push(url),
  }
  const scope = effectScope()
  scopes.push(scope)
  const state = scope.run(() =>
    useAttachments({
      noteId: () => id.value,
      endpoints,
      onCount: (count) => counts.push(count),
      urls,
      download: (blob, filename) => downloads.push({ blob, filename }),
    }),
  )
  return { id, state, calls, counts, made, released, downloads, endpoints, scope }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0))
const file = (name) => new File(['x'], name)

describe('loading', () => {
  test.each([
    { name: 'an empty id', id: '' },
    { name: 'a note only kept locally', id: 'temp_3f2a' },
  ])('$name asks nothing and shows the empty list', async ({ id }) => {
    const { state, calls, counts } = panel(id)
    await settle()
    expect(calls).toEqual([])
    expect(state.list.value).toEqual([])
    expect(counts).toEqual([0])
  })

  test('a failed load shows the empty list and reports 0', async () => {
    const { state, counts } = panel('n1', { list: vi.fn().mockRejectedValue(new Error('offline')) })
    await settle()
    expect(state.list.value).toEqual([])
    expect(counts).toEqual([0])
  })

  test("a late list of the note shown before is dropped, the current note's list kept", async () => {
    const first = deferred()
    const second = deferred()
    const list = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise)
    const { id, state, counts } = panel('A', { list })
    id.value = 'B'
    await nextTick()
    second.resolve([record('b1')])
    await settle()
    first.resolve([record('a1'), record('a2')])
    await settle()
    expect(list.mock.calls).toEqual([['A'], ['B']])
    expect(state.list.value.map((entry) => entry.id)).toEqual(['b1'])
    expect(counts).toEqual([1])
  })
})

describe('uploading', () => {
  test('files go one after another, then one list load', async () => {
    const pending = []
    const upload = vi.fn((note, chosen) => {
      const reply = deferred()
      pending.push({ name: chosen.name, reply })
      return reply.promise
    })
    const { state, endpoints } = panel('n1', { upload })
    await settle()
    const run = state.upload([file('a.txt'), file('b.txt'), file('c.txt')])
    expect(state.uploading.value).toBe(true)
    for (const expected of ['a.txt', 'b.txt', 'c.txt']) {
      await settle()
      // Only one upload is ever open at a time.
      expect(pending.map((entry) => entry.name)).toEqual([expected])
      pending.shift().reply.resolve({})
    }
    await run
    expect(endpoints.list).toHaveBeenCalledTimes(2)
    expect(state.uploading.value).toBe(false)
  })

  test('the first failure stops the run: the rest unsent, the list not reloaded, a console line', async () => {
    const error = new Error('too large')
    const upload = vi.fn().mockResolvedValueOnce({}).mockRejectedValueOnce(error)
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { state, endpoints, counts } = panel('n1', { upload, list: vi.fn().mockResolvedValue([record('old')]) })
    await settle()
    await state.upload([file('a'), file('b'), file('c')])
    expect(upload.mock.calls.map(([, chosen]) => chosen.name)).toEqual(['a', 'b'])
    expect(endpoints.list).toHaveBeenCalledTimes(1)
    expect(state.list.value.map((entry) => entry.id)).toEqual(['old'])
    expect(counts).toEqual([1])
    expect(logged).toHaveBeenCalledWith('Upload failed:', error)
    expect(state.uploading.value).toBe(false)
  })

  test('an empty set sends nothing and never shows the upload line', async () => {
    const { state, endpoints } = panel()
    await settle()
    await state.upload([])
    expect(endpoints.upload).not.toHaveBeenCalled()
    expect(state.uploading.value).toBe(false)
  })

  test('a note only kept locally sends no upload', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { state, endpoints } = panel('temp_1')
    await state.upload([file('a')])
    expect(endpoints.upload).not.toHaveBeenCalled()
    expect(logged.mock.calls[0][0]).toBe('Upload failed:')
  })
})

describe('preview', () => {
  test.each([
    { type: 'image/png', kind: 'image', blobType: 'image/png', text: '' },
    { type: 'application/pdf', kind: 'pdf', blobType: 'application/pdf', text: '' },
    { type: 'application/json', kind: 'text', blobType: 'text/plain', text: 'bytes' },
    { type: 'text/html', kind: 'text', blobType: 'text/plain', text: 'bytes' },
  ])('a $type file served as HTML opens as $kind from a $blobType blob', async ({ type, kind, blobType, text }) => {
    const { state, made } = panel()
    const attachment = record('f', type)
    await state.open(attachment)
    expect(state.preview.value).toEqual(attachment)
    expect(state.previewKind.value).toBe(kind)
    expect(state.previewText.value).toBe(text)
    expect(made.map((blob) => blob.type)).toEqual([blobType])
    expect(state.previewUrl.value).toBe('blob:test/1')
  })

  test('a type without a preview is downloaded under its file name, with no preview', async () => {
    const { state, downloads } = panel()
    await state.open(record('z', 'application/zip', 'archive.zip'))
    expect(state.preview.value).toBe(null)
    expect(downloads.map((entry) => [entry.filename, entry.blob.type])).toEqual([['archive.zip', 'application/octet-stream']])
    expect(await downloads[0].blob.text()).toBe('bytes')
  })

  test('a name too long for the file system is downloaded cut, with room for the engine\'s ".download"', async () => {
    const { state, downloads } = panel()
    await state.download(record('z', 'application/zip', `${'ü'.repeat(200)}.zip`))
    expect(downloads.map((entry) => entry.filename)).toEqual([`${'ü'.repeat(121)}.zip`])
  })

  test('opening another file releases the previous address; closing releases the last', async () => {
    const { state, released } = panel()
    await state.open(record('a', 'image/png'))
    await state.open(record('b', 'image/png'))
    expect(released).toEqual(['blob:test/1'])
    state.closePreview()
    expect(released).toEqual(['blob:test/1', 'blob:test/2'])
    expect([state.preview.value, state.previewKind.value, state.previewUrl.value]).toEqual([null, null, null])
  })

  test.each([
    { name: 'closed before the reply', after: (state) => state.closePreview() },
    { name: 'replaced by another file', after: (state) => state.open(record('other', 'image/png')) },
  ])('a reply for a file $name is dropped and makes no address', async ({ after }) => {
    const slow = deferred()
    const contents = vi.fn().mockReturnValueOnce(slow.promise).mockResolvedValue(new Blob(['other']))
    const { state, made } = panel('n1', { contents })
    const opening = state.open(record('slow', 'image/png'))
    await after(state)
    const shownBefore = state.preview.value
    slow.resolve(new Blob(['late']))
    await opening
    expect(state.preview.value).toBe(shownBefore)
    expect(made.length).toBe(shownBefore ? 1 : 0)
  })

  test('a failed fetch leaves the preview closed', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {})
    const { state, made } = panel('n1', { contents: vi.fn().mockRejectedValue(new Error('gone')) })
    await state.open(record('a', 'image/png'))
    expect(state.preview.value).toBe(null)
    expect(made).toEqual([])
  })

  test('a download asked for finishes after the panel has gone', async () => {
    const slow = deferred()
    const { state, downloads, scope } = panel('n1', { contents: vi.fn().mockReturnValue(slow.promise) })
    const asked = state.open(record('z', 'application/zip', 'archive.zip'))
    scope.stop()
    slow.resolve(new Blob(['zip']))
    await asked
    expect(downloads.map((entry) => entry.filename)).toEqual(['archive.zip'])
  })

  test('the address is released when the panel goes', async () => {
    const { state, released, scope } = panel()
    await state.open(record('a', 'application/pdf'))
    scope.stop()
    expect(released).toEqual(['blob:test/1'])
  })
})

describe('deleting', () => {
  test('the last one deleted leaves the empty list and reports 0', async () => {
    const { state, counts, calls } = panel('n1', { list: vi.fn().mockResolvedValue([record('only')]) })
    await settle()
    await state.remove(record('only'))
    expect(calls).toContainEqual(['remove', 'only'])
    expect(state.list.value).toEqual([])
    expect(counts).toEqual([1, 0])
  })

  test('a failed delete leaves the list and writes a console line', async () => {
    const error = new Error('refused')
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {})
    const { state, counts } = panel('n1', {
      list: vi.fn().mockResolvedValue([record('a'), record('b')]),
      remove: vi.fn().mockRejectedValue(error),
    })
    await settle()
    await state.remove(record('a'))
    expect(state.list.value.map((entry) => entry.id)).toEqual(['a', 'b'])
    expect(counts).toEqual([2])
    expect(logged).toHaveBeenCalledWith('Delete failed:', error)
  })
})

describe('dragging', () => {
  const dragEvent = (types) => ({ dataTransfer: { types, dropEffect: 'none', files: [] } })

  test.each([
    { name: 'files', types: ['Files'], over: true, effect: 'copy' },
    { name: 'text only', types: ['text/plain'], over: false, effect: 'none' },
  ])('dragging $name over the area', ({ types, over, effect }) => {
    const { state } = panel()
    const event = dragEvent(types)
    state.dragEnter(event)
    expect(state.dragOver.value).toBe(over)
    expect(event.dataTransfer.dropEffect).toBe(effect)
    state.dragLeave()
    expect(state.dragOver.value).toBe(false)
  })
})
