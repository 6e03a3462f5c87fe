// Serves a built front end on loopback the way the desktop host does: files by path, and
// index.html for any path that names no file, so that history routes load and reload.
import { promises as fs } from 'node:fs'
import http from 'node:http'
import path from 'node:path'

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.json': 'application/json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
  '.md': 'text/markdown; charset=utf-8',
}

export const BLANK_PATH = '/__blank'

async function readFileUnder(root, urlPath) {
  let decoded
  try {
    decoded = decodeURIComponent(urlPath)
  } catch {
    return null
  }
  const file = path.resolve(root, `.${decoded}`)
  if (!file.startsWith(root + path.sep)) return null
  try {
    const stat = await fs.stat(file)
    return stat.isFile() ? { file, bytes: await fs.readFile(file) } : null
  } catch {
    return null
  }
}

export async function startStaticServer(rootDir) {
  const root = path.resolve(rootDir)
  const server = http.createServer(async (req, res) => {
    const { pathname } = new URL(req.url, 'http://127.0.0.1')
    if (pathname === BLANK_PATH) {
      // An empty page of the origin, for tests that prepare its storage before the app starts.
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end('<!doctype html><title>blank</title>')
      return
    }
    const found = (await readFileUnder(root, pathname)) ?? (await readFileUnder(root, '/index.html'))
    if (!found) {
      res.writeHead(404).end()
      return
    }
    res.writeHead(200, {
      'Content-Type': TYPES[path.extname(found.file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-store',
    })
    res.end(found.bytes)
  })
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve))
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  }
}
