// A note body of about `bytes` bytes of ordinary rich text, opening with `lead` when given.
export function noteOfSize(bytes, lead = '') {
  const paragraphs = lead ? [lead] : []
  let size = 0
  for (let i = 0; size < bytes; i += 1) {
    const paragraph =
      i % 10 === 0
        ? `<h2>Section ${i}</h2>`
        : `<p>Paragraph ${i} with <strong>some bold</strong>, <em>italic</em> and <a href="https://example.com/${i}">a link</a> in a longer line of ordinary note text.</p>`
    paragraphs.push(paragraph)
    size += paragraph.length
  }
  return paragraphs.join('')
}
