import { describe, expect, test } from 'vitest'
import { askToDelete } from '../../frontend/pages/deleteConfirmation.js'

// The confirmation service as the dialog drives it: the test presses what the user would.
function fakeConfirm() {
  const asked = []
  return { asked, require: (options) => asked.push(options) }
}

describe('asking before a deletion', () => {
  test('the shared dialog asks with the question, a bin and a danger "Yes" beside "No"', () => {
    const confirm = fakeConfirm()
    void askToDelete(confirm, { message: 'Delete this session?', header: 'Delete session' })
    expect(confirm.asked).toHaveLength(1)
    expect(confirm.asked[0]).toMatchObject({
      message: 'Delete this session?',
      header: 'Delete session',
      icon: 'pi pi-trash',
      acceptLabel: 'Yes',
      rejectLabel: 'No',
      acceptClass: 'confirm-danger-btn',
    })
  })

  test.each([
    ['"Yes", then the dialog hides', ['accept', 'onHide'], true],
    ['"No", then the dialog hides', ['reject', 'onHide'], false],
    ['the dialog closed another way', ['onHide'], false],
  ])('%s', async (_name, presses, answer) => {
    const confirm = fakeConfirm()
    const asking = askToDelete(confirm, { message: 'Delete "Plans"? This action cannot be undone.', header: 'Delete Note' })
    for (const press of presses) confirm.asked[0][press]()
    await expect(asking).resolves.toBe(answer)
  })
})
