// The program's version, read from the one file the build takes it from, for the tests that see
// it shown and the test pages built like the app.
import { readFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

// A path rather than a URL: under happy-dom the global URL is the page's, which node:fs refuses.
const file = path.join(path.dirname(fileURLToPath(import.meta.url)), '../../config/version.txt')

export const PROGRAM_VERSION = readFileSync(file, 'utf8').trim()
