// An account whose pages show every kind of row: a notebook with a note, a note with a link, a
// list and a tag, a note in the trash.
import { addAccount } from './accounts.mjs'

export function seededAccount(service) {
  const account = addAccount(service)
  const { data } = service
  const userId = account.user.id
  data.inboxOf(userId)
  const folder = data.makeNote(userId, { title: 'Projects', type: 'folder' })
  const note = data.makeNote(userId, {
    title: 'Plan',
    content: '<p>Alpha <a href="https://example.com">link</a> beta</p><ul><li><p>one</p></li></ul>',
  })
  data.makeNote(userId, { title: 'Ideas', content: '<p>alpha ideas</p>', parent_id: folder.id })
  data.addTrashed(userId, { title: 'Old draft' })
  const tag = { id: `tag-${userId}`, user_id: userId, name: 'work', color: '#3b82f6' }
  data.tags.set(tag.id, tag)
  data.noteTags.set(note.id, new Set([tag.id]))
  return { account, note }
}
