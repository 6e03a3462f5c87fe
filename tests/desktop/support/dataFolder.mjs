// The program's data folder (the web profile's storage below it) on a small tmpfs of its own, which
// a test can fill, empty again and make read-only. Tests run as root, which file modes do not
// stop: read-only is a read-only bind mount. Every mount goes again in `unmount`, also after a
// failure; the program using the folder must have ended first.
import { execFileSync } from 'node:child_process'
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, statfsSync, writeFileSync } from 'node:fs'
import path from 'node:path'

const run = (command, args) => execFileSync(command, args, { stdio: ['ignore', 'pipe', 'pipe'] }).toString()

/** Mounts a tmpfs of `sizeMiB` as the data folder of `home`. */
export function mountDataFolder(home, { sizeMiB = 64 } = {}) {
  const folder = path.join(home.XDG_DATA_HOME, 'com.velnor.desktop')
  mkdirSync(folder, { recursive: true })
  run('mount', ['-t', 'tmpfs', '-o', `size=${sizeMiB}m,mode=0700`, 'tmpfs', folder])
  // Mounted on `folder`, innermost last.
  let mounts = 1
  const filler = path.join(folder, 'filler')
  return {
    folder,
    /** The web profile's storage, the folder the program watches. */
    storage: path.join(folder, 'webview'),
    /** True when the engine's files of page storage hold `text` (in Latin-1, as it keeps ASCII). */
    storageFilesHold(text) {
      const leveldb = path.join(folder, 'webview', 'Local Storage', 'leveldb')
      if (!existsSync(leveldb)) return false
      const needle = Buffer.from(text, 'latin1')
      return readdirSync(leveldb).some((name) => readFileSync(path.join(leveldb, name)).includes(needle))
    },
    /** Takes every free byte. */
    fill() {
      try {
        run('dd', ['if=/dev/zero', `of=${filler}`, 'bs=1M'])
      } catch {
        // dd ends with "No space left on device": the point.
      }
    },
    /** Takes all but `freeMiB` of the free bytes. */
    fillLeaving(freeMiB) {
      const { bavail, bsize } = statfsSync(folder)
      const take = bavail * bsize - freeMiB * 1024 * 1024
      if (take > 0) writeFileSync(filler, Buffer.alloc(take))
    },
    /** Gives the room back. */
    free() {
      rmSync(filler, { force: true })
    },
    /** From now on the folder cannot be written. */
    makeReadOnly() {
      run('mount', ['--bind', folder, folder])
      mounts += 1
      run('mount', ['-o', 'remount,bind,ro', folder])
    },
    /** Takes every mount away again (lazily, should something still hold a file). */
    unmount() {
      for (; mounts > 0; mounts -= 1) {
        try {
          run('umount', [folder])
        } catch {
          run('umount', ['-l', folder])
        }
      }
    },
  }
}
