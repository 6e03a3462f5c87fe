// The question every deletion that asks first puts in the shared confirmation dialog.

/**
 * Asks `message` under `header` in the shared confirmation dialog (`confirm` from PrimeVue's
 * useConfirm); answers true only for "Yes". Closing the dialog any other way counts as no.
 */
export function askToDelete(confirm, { message, header }) {
  return new Promise((resolve) => {
    let answered = false
    const answer = (yes) => {
      if (answered) return
      answered = true
      resolve(yes)
    }
    confirm.require({
      message,
      header,
      icon: 'pi pi-trash',
      acceptLabel: 'Yes',
      rejectLabel: 'No',
      acceptClass: 'confirm-danger-btn',
      accept: () => answer(true),
      reject: () => answer(false),
      onHide: () => answer(false),
    })
  })
}
