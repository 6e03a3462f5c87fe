// What a reply must hold before anything is taken from it. The transport makes an empty 2xx body
// an empty object, which is right for an answer that carries nothing, but a proxy, a service
// that is restarting or a captive portal can answer so where a list or a note was asked for.
// Such a reply fails its read, so that what the page and its caches hold stays as it was.

import { isRecord } from './helpers.js'
import { unexpectedReply } from './httpError.js'

/** A list reply as it came; anything but an array fails the read. */
export function listReply(reply) {
  if (!Array.isArray(reply)) throw unexpectedReply()
  return reply
}

/**
 * A record reply (a note, a tag) as it came: a record with an id, and with `askedId` itself when
 * the request named one; anything else fails the read.
 */
export function recordReply(reply, askedId) {
  const id = isRecord(reply) ? reply.id : undefined
  if (typeof id !== 'string' || id === '' || (askedId !== undefined && id !== askedId)) throw unexpectedReply()
  return reply
}
