/**
 * Keeps the `limit` newest of the items offered to it, newest first; of items with the same time,
 * the one offered first stays first. Lists of thousands go through one of these, often oldest
 * first so that every item gets in: nothing is allocated per item offered.
 */
export function newestPicker(limit) {
  const items = []
  const times = []
  return {
    items,
    offer(item, time) {
      let at = items.length
      if (at === limit) {
        if (!(time > times[limit - 1])) return
        at = limit - 1
      }
      while (at > 0 && times[at - 1] < time) {
        items[at] = items[at - 1]
        times[at] = times[at - 1]
        at -= 1
      }
      items[at] = item
      times[at] = time
    },
  }
}
