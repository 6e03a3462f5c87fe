#!/usr/bin/env node
// Writes THIRD_PARTY_LICENSES.md, the licence notices of everything Velnor ships: every
// production package of the front end (from the lockfile, with the licence files the packages
// carry) and the native libraries the host links (from Debian's copyright files). Vite calls it
// as a plugin, so the file is part of every front-end build; by hand:
//
//   node tools/third_party_licenses.mjs [output file]
import { createHash } from 'node:crypto'
import { existsSync, readFileSync, readdirSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'

export const LICENSES_FILE = 'THIRD_PARTY_LICENSES.md'

const repoRoot = fileURLToPath(new URL('../', import.meta.url))

// The Debian packages of the libraries the host links, under the name a reader knows them by.
const NATIVE_LIBRARIES = [
  { name: 'Qt 6 (Core, Gui, Widgets, Network, DBus)', packages: ['libqt6core6', 'libqt6gui6', 'libqt6widgets6', 'libqt6network6', 'libqt6dbus6'] },
  { name: 'Qt WebEngine 6', packages: ['libqt6webenginecore6', 'libqt6webenginewidgets6'] },
  { name: 'Qt WebChannel 6', packages: ['libqt6webchannel6'] },
  { name: 'libsodium', packages: ['libsodium23'] },
  { name: 'Brotli', packages: ['libbrotli1'] },
  { name: 'libxcb', packages: ['libxcb1'] },
  { name: 'libX11', packages: ['libx11-6'] },
]

const LICENSE_FILE = /^(licen[cs]e|copying|notice)(\b|[-_.])/i

/** The packages a production install holds, by name and version, from package-lock.json. */
export function productionPackages(root = repoRoot) {
  const lock = JSON.parse(readFileSync(path.join(root, 'package-lock.json'), 'utf8'))
  const seen = new Map()
  for (const [location, entry] of Object.entries(lock.packages ?? {})) {
    if (!location || entry.dev || entry.link) continue
    const dir = path.join(root, location)
    // An optional package for another platform is not installed, and not shipped.
    if (!existsSync(path.join(dir, 'package.json'))) continue
    const name = location.slice(location.lastIndexOf('node_modules/') + 'node_modules/'.length)
    const key = `${name}@${entry.version}`
    if (!seen.has(key)) seen.set(key, { name, version: entry.version, license: entry.license, dir })
  }
  return [...seen.values()].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0))
}

function licenseTexts(dir) {
  const files = readdirSync(dir)
    .filter((file) => LICENSE_FILE.test(file))
    .sort()
  return files.map((file) => readFileSync(path.join(dir, file), 'utf8').trim())
}

function copyrightFile(pkg) {
  const file = `/usr/share/doc/${pkg}/copyright`
  if (!existsSync(file)) {
    throw new Error(`${file} is missing: install ${pkg} (tools/install-deps.sh) before building`)
  }
  return readFileSync(file, 'utf8').trim()
}

const digest = (text) => createHash('sha256').update(text).digest('hex')

/** The whole notices file as text. */
export function buildLicenseNotices(root = repoRoot) {
  const version = readFileSync(path.join(root, 'config/version.txt'), 'utf8').trim()
  const parts = [
    '# Third-party licences',
    '',
    `Velnor ${version} contains the following open-source components. Their licence notices follow.`,
    '',
    '## Front-end packages',
    '',
  ]
  for (const pkg of productionPackages(root)) {
    parts.push(`### ${pkg.name} ${pkg.version}`, '', `Licence: ${pkg.license ?? 'not stated'}`, '')
    const texts = licenseTexts(pkg.dir)
    if (texts.length === 0) parts.push('(The package carries no licence file of its own.)', '')
    for (const text of texts) parts.push(text, '')
  }
  parts.push('## Native libraries', '')
  for (const library of NATIVE_LIBRARIES) {
    parts.push(`### ${library.name}`, '', `Debian packages: ${library.packages.join(', ')}`, '')
    // Packages built from one source share one copyright file: it is given once.
    const shown = new Set()
    for (const pkg of library.packages) {
      const text = copyrightFile(pkg)
      if (shown.has(digest(text))) continue
      shown.add(digest(text))
      parts.push(text, '')
    }
  }
  return parts.join('\n')
}

/** A Vite plugin that adds the notices file to the build's output. */
export function thirdPartyLicenses() {
  return {
    name: 'velnor-third-party-licenses',
    apply: 'build',
    generateBundle() {
      this.emitFile({ type: 'asset', fileName: LICENSES_FILE, source: buildLicenseNotices() })
    },
  }
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  const output = process.argv[2] ?? LICENSES_FILE
  writeFileSync(output, buildLicenseNotices())
  console.log(`wrote ${output}`)
}
