import { defineStore } from 'pinia'
import { tagsEndpoints } from '../endpoints.js'
import { onCacheOwnerChange } from '../notes/accountScope.js'
import { useNotesStore } from '../notes/notesStore.js'
import { readCachedTags, writeCachedTags } from './tagsCache.js'

let defineTagsStore = null

const serviceNoteId = (noteId) => useNotesStore().serviceNoteId(noteId)

function tagBody(name, color) {
  const body = { name }
  if (color) body.color = color
  return body
}

/** Defines the tags store "tags" over the API accessor. */
export function createTagsStore({ useApi }) {
  defineTagsStore = defineStore('tags', {
    state: () => ({
      tags: readCachedTags(),
      loading: false,
      activeTagId: null,
      filteredNotes: [],
    }),

    actions: {
      _endpoints() {
        return tagsEndpoints(useApi())
      },

      _writeCache() {
        writeCachedTags(this.tags)
      },

      async fetchTags() {
        this.loading = true
        try {
          this.tags = await this._endpoints().list()
          this._writeCache()
        } catch {
          if (this.tags.length === 0) this.tags = readCachedTags()
        } finally {
          this.loading = false
        }
      },

      async createTag(name, color) {
        const tag = await this._endpoints().create(tagBody(name, color))
        this.tags.push(tag)
        this._writeCache()
        return tag
      },

      async updateTag(id, name, color) {
        const tag = await this._endpoints().update(id, tagBody(name, color))
        const index = this.tags.findIndex((entry) => entry.id === id)
        if (index >= 0) this.tags[index] = tag
        this._writeCache()
        return tag
      },

      async deleteTag(id) {
        await this._endpoints().remove(id)
        this.tags = this.tags.filter((tag) => tag.id !== id)
        this._writeCache()
        if (this.activeTagId === id) this.clearFilter()
      },

      // A note that has not reached the service has no tags there: nothing is sent for it.
      async getNoteTags(noteId) {
        return this._endpoints().ofNote(serviceNoteId(noteId))
      },

      async addTagToNote(noteId, tagId) {
        await this._endpoints().addToNote(serviceNoteId(noteId), tagId)
      },

      async removeTagFromNote(noteId, tagId) {
        await this._endpoints().removeFromNote(serviceNoteId(noteId), tagId)
      },

      /** Shows the notes of a tag, or switches the filter off when that tag is already active. */
      async filterByTag(id) {
        if (this.activeTagId === id) {
          this.clearFilter()
          return
        }
        this.activeTagId = id
        this.loading = true
        try {
          const notes = await this._endpoints().notes(id)
          if (this.activeTagId === id) this.filteredNotes = notes
        } catch {
          if (this.activeTagId === id) this.filteredNotes = []
        } finally {
          this.loading = false
        }
      },

      clearFilter() {
        this.activeTagId = null
        this.filteredNotes = []
      },
    },
  })

  // Another account took over the caches: start again from what it has cached.
  onCacheOwnerChange(() => {
    const store = useTagsStore()
    store.tags = readCachedTags()
    store.clearFilter()
  })
  return useTagsStore
}

export function useTagsStore() {
  if (!defineTagsStore) {
    throw new Error('Tags store belum dibuat — panggil createTagsStore(deps) saat startup client')
  }
  return defineTagsStore()
}
