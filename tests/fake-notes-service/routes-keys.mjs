// The user's personal API keys: the whole key only in the creation reply, a prefix afterwards.
import { error, noContent, reply, route } from './routes.mjs'

const DAY_MS = 86400000
const NAME_MAX = 100

const keys = {
  list: (ctx) => reply(200, ctx.data.apiKeysOf(ctx.user.id).map((key) => ctx.data.publicApiKey(key))),

  create(ctx) {
    const name = typeof ctx.body?.name === 'string' ? ctx.body.name.trim() : ''
    if (name === '' || name.length > NAME_MAX) return error(400, 'A name of 1 to 100 characters is required')
    const days = ctx.body.expires_in_days
    if (days !== undefined && !(Number.isInteger(days) && days > 0)) return error(400, 'expires_in_days must be a positive whole number')
    const key = ctx.data.addApiKey(ctx.user.id, {
      name,
      expires_at: days === undefined ? null : new Date(Date.now() + days * DAY_MS).toISOString(),
    })
    return reply(201, { ...ctx.data.publicApiKey(key), key: key.key })
  },

  remove(ctx) {
    return ctx.data.removeApiKey(ctx.user.id, ctx.params.id) ? noContent() : error(404, 'API key not found')
  },
}

export const keyRoutes = [
  route('GET', '/api/keys', keys.list),
  route('POST', '/api/keys', keys.create),
  route('DELETE', '/api/keys/:id', keys.remove),
]
