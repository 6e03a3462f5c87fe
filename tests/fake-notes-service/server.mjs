// A fake notes service for tests and demos: real HTTP on loopback, in memory, with CORS for the
// app's origins, switches to misbehave and a request log. It is a test double, not a service.
//
//   import { startFakeNotesService } from './server.mjs'
//   node tests/fake-notes-service/server.mjs [--port N] [--demo] [--access-ttl SECONDS]
import http from 'node:http'
import { pathToFileURL } from 'node:url'
import { NotesData } from './data.mjs'
import { findRoute } from './routes.mjs'
import { Switches } from './switches.mjs'

const HOST = '127.0.0.1'
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

// The desktop program's own origin, and pages served from loopback in tests.
function defaultOriginAllowed(origin) {
  return origin === 'velnor://app' || /^http:\/\/(127\.0\.0\.1|localhost)(:\d+)?$/.test(origin)
}

function corsHeaders(req, allowOrigin) {
  const origin = req.headers.origin
  if (!origin || !allowOrigin(origin)) return {}
  const headers = {
    'Access-Control-Allow-Origin': origin,
    Vary: 'Origin',
  }
  if (req.method === 'OPTIONS') {
    headers['Access-Control-Allow-Methods'] = 'GET, POST, PUT, PATCH, DELETE, OPTIONS'
    headers['Access-Control-Allow-Headers'] = 'Authorization, Content-Type, Accept'
    headers['Access-Control-Max-Age'] = '600'
    if (req.headers['access-control-request-private-network']) headers['Access-Control-Allow-Private-Network'] = 'true'
  }
  return headers
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = []
    req.on('data', (chunk) => chunks.push(chunk))
    req.on('end', () => resolve(Buffer.concat(chunks)))
    req.on('error', reject)
  })
}

function parseJson(text) {
  if (text === '') return undefined
  try {
    return JSON.parse(text)
  } catch {
    return undefined
  }
}

export async function startFakeNotesService({
  port = 0,
  accessTokenTtlSeconds = 3600,
  requireInvite = true,
  allowOrigin = defaultOriginAllowed,
} = {}) {
  const data = new NotesData({ accessTokenTtlSeconds })
  const switches = new Switches()
  const log = []
  const waiters = []
  const sockets = new Set()
  const options = { requireInvite, listWithoutContent: false }

  function record(entry) {
    log.push(entry)
    for (const waiter of [...waiters]) {
      if (waiter.matches(entry)) {
        waiters.splice(waiters.indexOf(waiter), 1)
        waiter.resolve(entry)
      }
    }
  }

  function send(req, res, status, body, contentType = 'application/json') {
    const headers = { ...corsHeaders(req, allowOrigin) }
    let payload = ''
    if (body !== undefined) {
      payload = typeof body === 'string' || Buffer.isBuffer(body) ? body : JSON.stringify(body)
      headers['Content-Type'] = contentType
    }
    res.writeHead(status, headers)
    res.end(payload)
  }

  async function handle(req, res) {
    const url = new URL(req.url, `http://${HOST}`)
    const rawBody = await readBody(req)
    const text = rawBody.toString('utf8')
    const entry = {
      method: req.method,
      path: url.pathname,
      url: url.pathname + url.search,
      query: Object.fromEntries(url.searchParams),
      headers: { ...req.headers },
      body: text,
      json: parseJson(text),
      at: Date.now(),
    }
    record(entry)
    // The status it was answered with, once the answer has gone out (none for a dropped one).
    res.on('finish', () => {
      entry.status = res.statusCode
    })

    const action = switches.take(req.method, url.pathname)
    if (action?.kind === 'drop') {
      req.socket.destroy()
      return
    }
    if (action?.kind === 'hang') {
      const reply = await action.released
      if (reply) {
        send(req, res, reply.status, reply.body ?? { error: `Failed with ${reply.status}` })
        return
      }
    }
    if (action?.kind === 'delay') await sleep(action.ms)
    if (action?.kind === 'fail') {
      send(req, res, action.status, action.body ?? { error: `Failed with ${action.status}` })
      return
    }
    if (action?.kind === 'respond') {
      send(req, res, action.status, action.body, action.contentType)
      return
    }
    if (action?.kind === 'trickle') {
      res.writeHead(action.status, { ...corsHeaders(req, allowOrigin), 'Content-Type': action.contentType })
      for (const chunk of action.chunks) {
        if (res.destroyed) return
        res.write(chunk)
        await sleep(action.intervalMs)
      }
      if (action.end) res.end()
      return
    }

    if (req.method === 'OPTIONS') {
      send(req, res, 204)
      return
    }
    const found = findRoute(req.method, url.pathname)
    if (!found) {
      send(req, res, 404, { error: 'Not found' })
      return
    }
    const ctx = { data, options, params: found.params, query: entry.query, body: entry.json, rawBody, headers: req.headers }
    if (found.route.signedIn) {
      const bearer = /^Bearer (.+)$/.exec(req.headers.authorization ?? '')?.[1]
      const session = bearer ? data.authenticate(bearer) : null
      if (!session) {
        send(req, res, 401, { error: 'Unauthorized' })
        return
      }
      ctx.user = session.user
    }
    const result = await found.route.handler(ctx)
    if (result.stream) {
      // An event stream: the route writes the body as it goes and ends it when it is done.
      res.writeHead(result.status, { ...corsHeaders(req, allowOrigin), 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' })
      res.flushHeaders()
      await result.stream(res)
      return
    }
    send(req, res, result.status, result.body, result.contentType)
  }

  const server = http.createServer((req, res) => {
    handle(req, res).catch((error) => {
      if (!res.headersSent) send(req, res, 500, { error: String(error?.message ?? error) })
      else res.destroy()
    })
  })
  server.on('connection', (socket) => {
    sockets.add(socket)
    socket.on('close', () => sockets.delete(socket))
  })
  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(port, HOST, resolve)
  })
  const address = server.address()
  const requestMatches = (filter = {}) => (entry) =>
    (filter.includePreflight || entry.method !== 'OPTIONS') &&
    (!filter.method || entry.method === filter.method.toUpperCase()) &&
    (filter.path === undefined ||
      (filter.path instanceof RegExp ? filter.path.test(entry.path) : entry.path === filter.path))

  return {
    url: `http://${HOST}:${address.port}`,
    port: address.port,
    data,
    log,
    switches,
    /** Behaviour switches read by the routes, such as `listWithoutContent`. */
    options,
    when: (match) => switches.when(match),

    /** Logged requests (preflights left out unless asked for), optionally filtered. */
    requests: (filter) => log.filter(requestMatches(filter)),
    /** The same, of those logged since the log held `since` entries. */
    requestsSince: (since, filter) => log.slice(since).filter(requestMatches(filter)),
    clearLog: () => {
      log.length = 0
    },

    /** The first request matching `filter` that arrives from now on, or one logged since `since`. */
    waitForRequest(filter = {}, { since = log.length, timeoutMs = 10000 } = {}) {
      const matches = requestMatches(filter)
      const earlier = log.slice(since).find(matches)
      if (earlier) return Promise.resolve(earlier)
      return new Promise((resolve, reject) => {
        const waiter = { matches, resolve }
        waiters.push(waiter)
        setTimeout(() => {
          const index = waiters.indexOf(waiter)
          if (index >= 0) {
            waiters.splice(index, 1)
            reject(new Error(`No request matching ${JSON.stringify(filter)} within ${timeoutMs} ms`))
          }
        }, timeoutMs).unref()
      })
    },

    /** Every request, preflights included, has its connection dropped while this is on. */
    setUnreachable(unreachable) {
      if (unreachable && !this.unreachableRule) {
        this.unreachableRule = switches.when({ path: '*', includePreflight: true }).drop()
        switches.rules.unshift(switches.rules.pop())
      } else if (!unreachable && this.unreachableRule) {
        this.unreachableRule.remove()
        this.unreachableRule = null
      }
    },

    addUser: (account) => data.addUser(account),
    addInvitation(code) {
      data.invitations.set(code, { status: 'unused', invite_code: code })
    },
    addResetToken(token, email) {
      data.resetTokens.set(token, email)
    },
    expireAccessTokens: () => data.expireAccessTokens(),
    revokeRefreshTokens: () => data.revokeRefreshTokens(),
    notesOf: (email) => data.notesOf(data.userByEmail(email)?.id),
    tagsOf: (email) => data.tagsOf(data.userByEmail(email)?.id),

    close() {
      for (const socket of sockets) socket.destroy()
      return new Promise((resolve) => server.close(() => resolve()))
    },
  }
}

function positiveSeconds(text) {
  const seconds = Number(text)
  if (!Number.isInteger(seconds) || seconds <= 0) throw new Error(`--access-ttl takes a whole number of seconds above 0, not ${text}`)
  return seconds
}

function parseArguments(argv) {
  const options = { port: 0, demo: false, accessTokenTtlSeconds: 3600 }
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--port') options.port = Number(argv[++i])
    else if (argv[i] === '--demo') options.demo = true
    else if (argv[i] === '--access-ttl') options.accessTokenTtlSeconds = positiveSeconds(argv[++i])
    else throw new Error(`Unknown argument: ${argv[i]}`)
  }
  return options
}

async function main() {
  const options = parseArguments(process.argv.slice(2))
  const service = await startFakeNotesService({ port: options.port, accessTokenTtlSeconds: options.accessTokenTtlSeconds })
  console.log(`Fake notes service (a test double, data in memory only) listening on ${service.url}`)
  if (options.demo) {
    const account = { email: 'demo@velnor.example', password: 'velnor-demo' }
    const user = service.addUser({ ...account, displayName: 'Demo' })
    const inbox = service.data.inboxOf(user.id)
    service.data.makeNote(user.id, {
      title: 'Welcome to Velnor',
      content: '<p>This note lives in a fake notes service that forgets everything when it stops.</p>',
      parent_id: inbox.id,
    })
    service.addInvitation('DEMO-INVITE')
    console.log(`Demo account: ${account.email} / ${account.password}`)
    console.log('Invite code for a new account: DEMO-INVITE')
    console.log(`In Velnor's sign-in page, enter ${service.url} as the Server URL.`)
  }
  const stop = () => service.close().then(() => process.exit(0))
  process.on('SIGINT', stop)
  process.on('SIGTERM', stop)
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? '').href) {
  main().catch((error) => {
    console.error(error.message)
    process.exit(1)
  })
}
