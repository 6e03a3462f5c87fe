// Disk faults for tests of the real program (the tests run as root, which file modes do not
// stop): a small tmpfs filled to its last byte, and a folder made read-only by a read-only bind
// mount. Every mount made here is undone by `unmountAll`, and at the latest when the test
// process exits, also after a failure.
import { execFileSync } from 'node:child_process'
import { closeSync, mkdirSync, openSync, rmSync, writeSync } from 'node:fs'
import path from 'node:path'

const mounted = []

function unmount(folder) {
  try {
    execFileSync('umount', ['--lazy', folder], { stdio: 'ignore' })
  } catch {
    // gone already
  }
}

/** Undoes every mount of this process, the last made first. */
export function unmountAll() {
  while (mounted.length) unmount(mounted.pop())
}
process.once('exit', unmountAll)
// A run stopped from outside (a timeout) takes its mounts down too.
process.once('SIGTERM', () => {
  unmountAll()
  process.exit(143)
})

/** A new folder at `folder` on a tmpfs of `bytes`. */
export function smallDisk(folder, bytes = 256 * 1024) {
  mkdirSync(folder, { recursive: true })
  execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${bytes}`, 'tmpfs', folder])
  mounted.push(folder)
  return folder
}

/** Writes a filler file into `folder` until its file system has no byte left; gives its path. */
export function fillDisk(folder) {
  const filler = path.join(folder, '.filler')
  const fd = openSync(filler, 'w')
  const block = Buffer.alloc(4096, 'f')
  try {
    for (;;) writeSync(fd, block)
  } catch (error) {
    if (error.code !== 'ENOSPC') throw error
  } finally {
    closeSync(fd)
  }
  return filler
}

/** Frees what `fillDisk` took. */
export const freeDisk = (filler) => rmSync(filler, { force: true })

/** Makes `folder` read-only for every user, root included, until `unmountAll`. */
export function readOnly(folder) {
  execFileSync('mount', ['--bind', folder, folder])
  mounted.push(folder)
  execFileSync('mount', ['-o', 'remount,bind,ro', folder])
}

/** Undoes `readOnly(folder)`. */
export function writable(folder) {
  const at = mounted.lastIndexOf(folder)
  if (at >= 0) mounted.splice(at, 1)
  unmount(folder)
}
