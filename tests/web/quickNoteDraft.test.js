import { afterEach, describe, expect, test } from 'vitest'
import { clearDraft, keepDraft, readDraft } from '../../frontend/core/quickNoteDraft.js'
import { StorageKeys } from '../../frontend/core/storage.js'

const signIn = (id) => localStorage.setItem(StorageKeys.user, JSON.stringify({ id, email: `${id}@velnor.example` }))

afterEach(() => localStorage.clear())

describe('the quick note draft', () => {
  test('is kept for the account that typed it and read back as typed', () => {
    signIn('u-1')
    expect(keepDraft('  Teh quick\nbrwon fox ')).toBe(true)
    expect(readDraft()).toBe('  Teh quick\nbrwon fox ')
    clearDraft()
    expect(readDraft()).toBe('')
  })

  test.each([
    ['another account is signed in', () => signIn('u-2')],
    ['nobody is signed in', () => localStorage.removeItem(StorageKeys.user)],
    ['the stored user is not readable', () => localStorage.setItem(StorageKeys.user, '{not json')],
    ['the draft is not readable', () => localStorage.setItem(StorageKeys.quickNoteDraft, '{not json')],
    ['the draft holds no text', () => localStorage.setItem(StorageKeys.quickNoteDraft, '{"owner":"u-1","text":7}')],
  ])('reads as none when %s', (_case, change) => {
    signIn('u-1')
    keepDraft('mine')
    change()
    expect(readDraft()).toBe('')
  })

  test('blank text keeps no draft and drops the one kept', () => {
    signIn('u-1')
    keepDraft('mine')
    keepDraft(' \n ')
    expect(localStorage.getItem(StorageKeys.quickNoteDraft)).toBeNull()
  })

  test('nobody signed in keeps nothing', () => {
    expect(keepDraft('lost?')).toBe(false)
    expect(localStorage.getItem(StorageKeys.quickNoteDraft)).toBeNull()
  })
})
