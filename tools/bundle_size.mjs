#!/usr/bin/env node
// Prints the Brotli size of what each page of the built front end loads first: the scripts and
// style sheets its HTML names, with the modules those scripts import statically. Reads the build
// in VELNOR_DIST_DIR; builds the front end there first when it holds none, or into a temporary
// folder when the variable is unset.
//
//   node tools/bundle_size.mjs
import { execFileSync } from 'node:child_process'
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { brotliCompressSync, constants } from 'node:zlib'

const repoRoot = fileURLToPath(new URL('../', import.meta.url))
const TARGETS = { 'index.html': 250, 'quick-note.html': 40 }
// What a route loads on top of index.html's first load, by the name of its page chunk.
const ROUTE_TARGETS = { SettingsPage: 30 }

function build(outDir) {
  execFileSync('npx', ['vite', 'build', '--logLevel', 'warn'], {
    cwd: repoRoot,
    env: { ...process.env, VELNOR_DIST_DIR: outDir },
    stdio: ['ignore', 'ignore', 'inherit'],
  })
  return outDir
}

/** The build to measure, and whether it is a temporary one of our own. */
function distDir() {
  const given = process.env.VELNOR_DIST_DIR
  if (given) return { dir: existsSync(path.join(given, 'index.html')) ? given : build(given), temporary: false }
  return { dir: build(mkdtempSync(path.join(os.tmpdir(), 'velnor-bundle-'))), temporary: true }
}

const brotliSize = (bytes) =>
  brotliCompressSync(bytes, { params: { [constants.BROTLI_PARAM_QUALITY]: 11 } }).length

const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`

/**
 * The files each lazily loaded route of index.html adds to its first load: the page chunk and
 * the scripts and style sheets the preload map names for it.
 */
function routeLoads(dist, loaded) {
  const entry = [...loaded].find((file) => /[\\/]index-[^\\/]+\.js$/.test(file))
  if (!entry) return []
  const code = readFileSync(entry, 'utf8')
  const depList = /m\.f\|\|\(m\.f=(\[[^\]]*\])/.exec(code)
  const deps = depList ? JSON.parse(depList[1]) : []
  const routes = []
  for (const [, chunk, indexes] of code.matchAll(/import\([`'"]\.\/([^`'"]+\.js)[`'"]\)\s*,\s*__vite__mapDeps\(\[([\d,]*)\]\)/g)) {
    const files = new Set([path.join(dist, 'assets', chunk)])
    for (const index of indexes.split(',').filter(Boolean)) files.add(path.join(dist, deps[Number(index)]))
    routes.push({ name: chunk.slice(0, chunk.indexOf('-')), files: [...files].filter((file) => !loaded.has(file)) })
  }
  return routes
}

/** `files` with the modules their scripts import statically, transitively. */
function withStaticImports(dist, start) {
  const files = new Set()
  const pending = []
  const addFile = (file) => {
    if (!files.has(file)) {
      files.add(file)
      if (file.endsWith('.js')) pending.push(file)
    }
  }
  for (const file of start) addFile(file)
  while (pending.length) {
    const file = pending.pop()
    const code = readFileSync(file, 'utf8')
    // Static imports only: `import("...")` loads later, on demand.
    for (const [, specifier] of code.matchAll(/\bimport\s*(?:[^'"();]*?from\s*)?["']([^"']+\.js)["']/g)) {
      addFile(path.join(dist, path.posix.join(path.posix.dirname('/' + path.relative(dist, file)), specifier).replace(/^\//, '')))
    }
  }
  return [...files]
}

/** Files a page loads before any dynamic import: its tags, then static imports, transitively. */
function firstLoad(dist, page) {
  const html = readFileSync(path.join(dist, page), 'utf8')
  const start = []
  const add = (url) => {
    if (!/^[a-z]+:/i.test(url)) start.push(path.join(dist, url.replace(/^\//, '')))
  }
  for (const [, url] of html.matchAll(/<script[^>]*\bsrc="([^"]+)"/g)) add(url)
  for (const [, rel, url] of html.matchAll(/<link[^>]*\brel="(modulepreload|stylesheet)"[^>]*\bhref="([^"]+)"/g)) {
    if (rel) add(url)
  }
  return withStaticImports(dist, start)
}

function allFiles(dir) {
  return readdirSync(dir).flatMap((name) => {
    const full = path.join(dir, name)
    return statSync(full).isDirectory() ? allFiles(full) : [full]
  })
}

const { dir: dist, temporary } = distDir()
let overTarget = false
for (const [page, targetKiB] of Object.entries(TARGETS)) {
  const files = firstLoad(dist, page)
  let js = 0
  let css = 0
  for (const file of files) {
    const size = brotliSize(readFileSync(file))
    if (file.endsWith('.css')) css += size
    else js += size
  }
  const total = js + css
  if (total > targetKiB * 1024) overTarget = true
  console.log(`${page}: first load ${kib(total)} Brotli (JS ${kib(js)}, CSS ${kib(css)}) in ${files.length} files; target under ${targetKiB} KiB`)
  for (const file of files) console.log(`  ${path.relative(dist, file)}`)
}
const indexLoad = new Set(firstLoad(dist, 'index.html'))
const routes = routeLoads(dist, indexLoad)
for (const name of Object.keys(ROUTE_TARGETS)) {
  if (routes.some((route) => route.name === name)) continue
  // A target that is never checked would pass unseen.
  overTarget = true
  console.log(`route ${name}: no lazily loaded chunk of that name in index.html`)
}
for (const route of routes) {
  const targetKiB = ROUTE_TARGETS[route.name]
  if (targetKiB === undefined) continue
  const total = route.files.reduce((sum, file) => sum + brotliSize(readFileSync(file)), 0)
  if (total > targetKiB * 1024) overTarget = true
  console.log(`route ${route.name}: ${kib(total)} Brotli on top of index.html in ${route.files.length} files; target under ${targetKiB} KiB`)
  for (const file of route.files) console.log(`  ${path.relative(dist, file)}`)
}
// What loads on demand, beyond the first load of index.html: the note page with the editor, and
// the formula and diagram libraries that the editor loads on first use (mermaid's diagram types
// come later still, one chunk each).
const assets = readdirSync(path.join(dist, 'assets')).map((name) => path.join(dist, 'assets', name))
const ON_DEMAND = { editor: /[\\/]NoteEditorPage-[^/]*\.(js|css)$/, KaTeX: /[\\/]katex-[^/]*\.(js|css)$/, mermaid: /[\\/]mermaid\.core-[^/]*\.js$/ }
const counted = new Set(indexLoad)
for (const [name, pattern] of Object.entries(ON_DEMAND)) {
  const own = withStaticImports(dist, assets.filter((file) => pattern.test(file))).filter((file) => !counted.has(file))
  for (const file of own) counted.add(file)
  const size = own.reduce((sum, file) => sum + brotliSize(readFileSync(file)), 0)
  console.log(`on demand, ${name}: ${kib(size)} Brotli in ${own.length} files beyond what loaded before it`)
}
const everything = allFiles(dist)
const whole = everything.reduce((sum, file) => sum + brotliSize(readFileSync(file)), 0)
console.log(`whole build: ${everything.length} files, ${kib(whole)} Brotli`)
if (temporary) rmSync(dist, { recursive: true, force: true })
process.exitCode = overTarget ? 1 : 0
