// The licence notices of the program's components, one of its embedded files.
export const LICENSES_PATH = '/THIRD_PARTY_LICENSES.md'

// Reads a text file of the program's own origin. fetch() of the program's own scheme fails in
// the Qt 6.4 web engine, while XMLHttpRequest to the same address works.
export function readOwnTextFile(path) {
  return new Promise((resolve, reject) => {
    const request = new XMLHttpRequest()
    request.open('GET', path)
    request.responseType = 'text'
    request.onload = () => {
      // A custom scheme answers with status 0 on success.
      if (request.status === 0 || (request.status >= 200 && request.status < 300)) resolve(request.responseText)
      else reject(new Error(`HTTP ${request.status}`))
    }
    request.onerror = () => reject(new Error(`Could not read ${path}`))
    request.send()
  })
}
