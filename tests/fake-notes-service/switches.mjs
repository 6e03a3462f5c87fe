// Switches that make the fake service misbehave for the requests they match: delay, hang until
// released, fail with a status, drop the connection, answer a raw reply, or trickle a body.

function pathMatches(pattern, pathname) {
  if (pattern === undefined || pattern === '*') return true
  if (pattern instanceof RegExp) return pattern.test(pathname)
  if (pattern.endsWith('*')) return pathname.startsWith(pattern.slice(0, -1))
  return pattern === pathname
}

export class Switches {
  rules = []

  /** A rule for requests matching {method, path, times, includePreflight}; pick its action. */
  when(match = {}) {
    const rule = {
      method: match.method ? match.method.toUpperCase() : '*',
      path: match.path,
      remaining: match.times ?? Infinity,
      includePreflight: Boolean(match.includePreflight),
      action: null,
    }
    const install = (action) => {
      rule.action = action
      this.rules.push(rule)
      return { remove: () => this.remove(rule), ...action.handle }
    }
    return {
      delay: (ms) => install({ kind: 'delay', ms }),
      hang: () => {
        let release
        const released = new Promise((resolve) => {
          release = resolve
        })
        // `release()` lets the request through; `release({status, body})` answers it so instead.
        return install({ kind: 'hang', released, handle: { release: (reply) => release(reply) } })
      },
      fail: (status, body) => install({ kind: 'fail', status, body }),
      drop: () => install({ kind: 'drop' }),
      respond: ({ status = 200, body = '', contentType = 'application/json' } = {}) =>
        install({ kind: 'respond', status, body, contentType }),
      trickle: ({ status = 200, chunks = [], intervalMs = 200, end = false, contentType = 'application/json' } = {}) =>
        install({ kind: 'trickle', status, chunks, intervalMs, end, contentType }),
    }
  }

  remove(rule) {
    this.rules = this.rules.filter((other) => other !== rule)
  }

  clear() {
    this.rules = []
  }

  /** The action for a request, counting it against its rule; null when none matches. */
  take(method, pathname) {
    const preflight = method === 'OPTIONS'
    for (const rule of this.rules) {
      if (preflight && !rule.includePreflight) continue
      if (!preflight && rule.method !== '*' && rule.method !== method) continue
      if (!pathMatches(rule.path, pathname) || rule.remaining <= 0) continue
      rule.remaining -= 1
      if (rule.remaining <= 0) this.remove(rule)
      return rule.action
    }
    return null
  }
}
