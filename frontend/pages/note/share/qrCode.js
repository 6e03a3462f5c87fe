// The QR code of a public link. The library is loaded when the sharing dialog first asks for it,
// so the first load of the app does not carry it.
const QR_OPTIONS = { width: 160, margin: 1 }

let library = null

/** Draws `text` on `canvas`; resolves once drawn, rejects with the library's error. */
export async function drawQrCode(canvas, text) {
  library ??= import('qrcode').catch((error) => {
    // A failed load (a file missing after an update, say) is tried again on the next drawing.
    library = null
    throw error
  })
  const QRCode = await library
  await QRCode.toCanvas(canvas, text, QR_OPTIONS)
}
