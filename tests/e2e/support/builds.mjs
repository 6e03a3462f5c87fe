// The built front end for the browser tests: VELNOR_DIST_DIR when set (CTest passes the CMake
// build's copy), else a build of the current sources, kept in the temp folder by content hash
// so that parallel test files and repeated runs share one build.
import { execFileSync } from 'node:child_process'
import { createHash } from 'node:crypto'
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, renameSync, rmSync, statSync } from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { fileURLToPath } from 'node:url'

export const repoRoot = fileURLToPath(new URL('../../../', import.meta.url))

function hashTree(hash, dir) {
  for (const name of readdirSync(dir).sort()) {
    const full = path.join(dir, name)
    if (statSync(full).isDirectory()) hashTree(hash, full)
    else hash.update(path.relative(repoRoot, full)).update(readFileSync(full))
  }
}

function sourceHash(extraDirs = []) {
  const hash = createHash('sha256')
  hashTree(hash, path.join(repoRoot, 'frontend'))
  for (const dir of extraDirs) hashTree(hash, dir)
  for (const file of ['vite.config.js', 'config/version.txt', 'package-lock.json', 'tools/third_party_licenses.mjs']) hash.update(readFileSync(path.join(repoRoot, file)))
  return hash.digest('hex').slice(0, 16)
}

// Builds of older sources are dropped once they are an hour old.
function dropStaleBuilds(name, keep) {
  const prefix = `velnor-e2e-${name}-`
  for (const entry of readdirSync(os.tmpdir())) {
    const full = path.join(os.tmpdir(), entry)
    if (!entry.startsWith(prefix) || full === keep) continue
    try {
      if (Date.now() - statSync(full).mtimeMs > 3600000) rmSync(full, { recursive: true, force: true })
    } catch {
      // Another run removed it first.
    }
  }
}

const sleepSync = (ms) => Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, ms)

// Test files run in parallel processes; one of them builds at a time, the others wait for it.
function withBuildLock(task) {
  const lock = path.join(os.tmpdir(), 'velnor-e2e-build.lock')
  for (;;) {
    try {
      mkdirSync(lock)
      break
    } catch (error) {
      if (error.code !== 'EEXIST') throw error
      try {
        // A lock left by a process that died mid-build.
        if (Date.now() - statSync(lock).mtimeMs > 180000) rmSync(lock, { recursive: true, force: true })
      } catch {
        // Released meanwhile.
      }
      sleepSync(200)
    }
  }
  try {
    return task()
  } finally {
    rmSync(lock, { recursive: true, force: true })
  }
}

function cachedBuild(name, extraDirs, build) {
  const target = path.join(os.tmpdir(), `velnor-e2e-${name}-${sourceHash(extraDirs)}`)
  const ready = () => existsSync(path.join(target, 'index.html'))
  if (ready()) return target
  return withBuildLock(() => {
    if (ready()) return target
    dropStaleBuilds(name, target)
    const staging = mkdtempSync(path.join(os.tmpdir(), `velnor-e2e-staging-${name}-`))
    try {
      build(staging)
      renameSync(staging, target)
    } finally {
      rmSync(staging, { recursive: true, force: true })
    }
    return target
  })
}

function viteBuild(outDir, configFile) {
  // Our own lock keeps test builds apart; each has its own output folder.
  const args = ['vite', 'build', '--logLevel', 'warn', '--bypass-lock']
  if (configFile) args.push('--config', configFile)
  execFileSync('npx', args, {
    cwd: repoRoot,
    env: { ...process.env, VELNOR_DIST_DIR: outDir },
    stdio: ['ignore', 'ignore', 'inherit'],
  })
}

/** The folder of the built application (index.html, quick-note.html, assets). */
export function appDist() {
  if (process.env.VELNOR_DIST_DIR) return process.env.VELNOR_DIST_DIR
  return cachedBuild('app', [], (outDir) => viteBuild(outDir))
}

/** A page that exposes the client core's modules to tests, built from the same sources. */
export function harnessDist() {
  const harnessDir = fileURLToPath(new URL('./harness/', import.meta.url))
  return cachedBuild('harness', [harnessDir], (outDir) => viteBuild(outDir, path.join(harnessDir, 'vite.config.js')))
}
