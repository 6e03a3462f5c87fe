// The notes the benchmarks put in the offline cache, as the notes store keeps them.

const stampOf = (i) => new Date(Date.UTC(2026, 0, 1) + i * 60000).toISOString()

/** Cached note number `i`, a minute newer than number `i - 1`; `fields` replace any of its fields. */
export function cachedNote(i, fields = {}) {
  return {
    id: `${String(i).padStart(5, '0')}-note-id-of-uuid-length-000000`,
    title: `Note ${i}`,
    content: `<p>Line of text number ${i} in a cached note with some words in it.</p>`,
    parent_id: null,
    type: 'note',
    icon: null,
    cover_image: null,
    is_pinned: false,
    is_archived: false,
    is_public: false,
    share_token: null,
    has_share_password: false,
    sort_order: 0,
    version: 3,
    user_id: 'bench-user',
    is_default: false,
    created_at: stampOf(i),
    updated_at: stampOf(i),
    ...fields,
  }
}
