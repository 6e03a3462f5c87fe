// What the web engine has written of the app's local storage to the profile's disk: its
// LevelDB folder read as the engine left it (the write-ahead log and the sorted tables), so a
// test can wait until a change is on disk before it pulls the plug. Only what reached the
// files counts; what the engine holds in memory does not.
import { existsSync, readdirSync, readFileSync } from 'node:fs'
import path from 'node:path'
import assert from 'node:assert/strict'

const APP_ORIGIN = 'velnor://app'
const LOG_BLOCK = 32768

/** The LevelDB folder of the profile's local storage under the program's private home. */
export function pageStorageFolder(home) {
  return path.join(home.XDG_DATA_HOME, 'com.velnor.desktop', 'webview', 'Local Storage', 'leveldb')
}

function varint(bytes, at) {
  let value = 0
  let shift = 0
  for (;;) {
    const byte = bytes[at.offset++]
    if (byte === undefined) throw new Error('varint past the end')
    value += (byte & 0x7f) * 2 ** shift
    if (byte < 0x80) return value
    shift += 7
  }
}

function slice(bytes, at, length) {
  if (at.offset + length > bytes.length) throw new Error('slice past the end')
  const part = bytes.subarray(at.offset, at.offset + length)
  at.offset += length
  return part
}

// Snappy, the block compression of the sorted tables.
function unsnappy(input) {
  const at = { offset: 0 }
  const out = Buffer.alloc(varint(input, at))
  let written = 0
  while (at.offset < input.length) {
    const tag = input[at.offset++]
    if ((tag & 3) === 0) {
      let length = tag >> 2
      if (length >= 60) {
        const extra = length - 59
        length = input.readUIntLE(at.offset, extra)
        at.offset += extra
      }
      length += 1
      input.copy(out, written, at.offset, at.offset + length)
      at.offset += length
      written += length
      continue
    }
    let length
    let distance
    if ((tag & 3) === 1) {
      length = ((tag >> 2) & 7) + 4
      distance = ((tag >> 5) << 8) | input[at.offset++]
    } else if ((tag & 3) === 2) {
      length = (tag >> 2) + 1
      distance = input.readUInt16LE(at.offset)
      at.offset += 2
    } else {
      length = (tag >> 2) + 1
      distance = input.readUInt32LE(at.offset)
      at.offset += 4
    }
    // Copies may overlap what they write, byte by byte.
    for (let i = 0; i < length; i += 1, written += 1) out[written] = out[written - distance]
  }
  return out
}

// The entries of one table block, each {key, value} with its shared-prefix keys spelled out.
function blockEntries(block) {
  const restarts = block.readUInt32LE(block.length - 4)
  const end = block.length - 4 - restarts * 4
  const entries = []
  const at = { offset: 0 }
  let key = Buffer.alloc(0)
  while (at.offset < end) {
    const shared = varint(block, at)
    const unshared = varint(block, at)
    const valueLength = varint(block, at)
    key = Buffer.concat([key.subarray(0, shared), slice(block, at, unshared)])
    entries.push({ key, value: slice(block, at, valueLength) })
  }
  return entries
}

function readBlock(file, handle) {
  const at = { offset: 0 }
  const offset = varint(handle, at)
  const size = varint(handle, at)
  const contents = file.subarray(offset, offset + size)
  return file[offset + size] === 1 ? unsnappy(contents) : contents
}

// Every record of a sorted table, each {key, sequence, deleted, value}.
function tableRecords(file) {
  const footer = file.subarray(file.length - 48)
  const at = { offset: 0 }
  varint(footer, at)
  varint(footer, at)
  const index = footer.subarray(at.offset)
  const records = []
  for (const { value: handle } of blockEntries(readBlock(file, index))) {
    for (const { key, value } of blockEntries(readBlock(file, handle))) {
      const trailer = key.readBigUInt64LE(key.length - 8)
      records.push({ key: key.subarray(0, key.length - 8), sequence: Number(trailer >> 8n), deleted: (trailer & 0xffn) === 0n, value })
    }
  }
  return records
}

// The write batches of a write-ahead log, joined from their block fragments; a batch cut off
// by the end of the file (the engine was writing it, or was killed while it did) is left out.
function logBatches(file) {
  const batches = []
  let pending = []
  for (let block = 0; block < file.length; block += LOG_BLOCK) {
    let offset = block
    const end = Math.min(block + LOG_BLOCK, file.length)
    while (offset + 7 <= end) {
      const length = file.readUInt16LE(offset + 4)
      const type = file[offset + 6]
      if (type === 0 || offset + 7 + length > end) break
      const data = file.subarray(offset + 7, offset + 7 + length)
      offset += 7 + length
      if (type === 1) batches.push(data)
      else if (type === 2) pending = [data]
      else if (type === 3) pending.push(data)
      else if (type === 4) batches.push(Buffer.concat([...pending, data]))
    }
  }
  return batches
}

function logRecords(file) {
  const records = []
  for (const batch of logBatches(file)) {
    if (batch.length < 12) continue
    let sequence = Number(batch.readBigUInt64LE(0))
    const count = batch.readUInt32LE(8)
    const at = { offset: 12 }
    try {
      for (let i = 0; i < count; i += 1, sequence += 1) {
        const deleted = batch[at.offset++] === 0
        const key = slice(batch, at, varint(batch, at))
        const value = deleted ? null : slice(batch, at, varint(batch, at))
        records.push({ key, sequence, deleted, value })
      }
    } catch {
      // A damaged batch: what came before it stands.
    }
  }
  return records
}

// A stored text: a first byte of 1 marks Latin-1, 0 marks UTF-16 (little-endian).
function storedText(bytes) {
  return bytes[0] === 1 ? bytes.subarray(1).toString('latin1') : bytes.subarray(1).toString('utf16le')
}

function readRecords(folder) {
  const records = []
  for (const name of readdirSync(folder)) {
    let file
    try {
      file = readFileSync(path.join(folder, name))
    } catch {
      continue // compacted away meanwhile
    }
    try {
      if (name.endsWith('.log')) records.push(...logRecords(file))
      else if (name.endsWith('.ldb') || name.endsWith('.sst')) records.push(...tableRecords(file))
    } catch {
      // A table the engine is still writing: its records are also in the log it came from.
    }
  }
  return records
}

/** The app origin's local storage as it stands on disk: a Map from key to text. */
export function readPageStorage(home) {
  const folder = pageStorageFolder(home)
  const latest = new Map()
  if (!existsSync(folder)) return new Map()
  for (const record of readRecords(folder)) {
    const name = record.key.toString('latin1')
    const known = latest.get(name)
    if (!known || known.sequence < record.sequence) latest.set(name, record)
  }
  // Data keys are "_", the origin, a zero byte, then the key in the same encoding as values.
  const prefix = `_${APP_ORIGIN}\u0000`
  const storage = new Map()
  for (const [name, record] of latest) {
    if (!name.startsWith(prefix) || record.deleted) continue
    storage.set(storedText(record.key.subarray(prefix.length)), storedText(record.value))
  }
  return storage
}

/**
 * Waits until the page storage on disk satisfies `predicate` (given the Map of
 * readPageStorage) and answers that Map; fails after `timeoutMs` showing the keys on disk.
 */
export async function waitForPageStorage(home, predicate, what, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs
  for (;;) {
    const storage = readPageStorage(home)
    if (predicate(storage)) return storage
    if (Date.now() > deadline) assert.fail(`page storage on disk never held ${what}; its keys: ${[...storage.keys()].join(', ')}`)
    await new Promise((r) => setTimeout(r, 100))
  }
}
