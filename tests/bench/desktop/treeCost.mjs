// What a program's process tree spends: CPU time (utime + stime from /proc/<pid>/stat) and
// context switches (voluntary + involuntary, from the status of each thread), summed over the
// program and every engine process below it; and the alternating runs that compare programs.
import { execFileSync } from 'node:child_process'
import { readdirSync, readFileSync } from 'node:fs'
import { processTree } from '../../desktop/support/harness.mjs'

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString())

/** CPU ticks and context switches of each process of the tree, by PID. */
export function treeCounters(pid) {
  const counters = new Map()
  for (const { pid: p } of processTree(pid)) {
    try {
      const fields = readFileSync(`/proc/${p}/stat`, 'utf8').split(') ')[1].split(' ')
      // The process's own status counts its first thread only; the engine works on many.
      let switches = 0
      for (const thread of readdirSync(`/proc/${p}/task`)) {
        const status = readFileSync(`/proc/${p}/task/${thread}/status`, 'utf8')
        const count = (name) => Number(status.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))[1])
        switches += count('voluntary_ctxt_switches') + count('nonvoluntary_ctxt_switches')
      }
      counters.set(p, { ticks: Number(fields[11]) + Number(fields[12]), switches })
    } catch {
      // gone meanwhile
    }
  }
  return counters
}

/** What the tree spent between two readings; a process that started in between counts whole. */
export function spent(before, after) {
  let ticks = 0
  let switches = 0
  for (const [pid, now] of after) {
    const then = before.get(pid) ?? { ticks: 0, switches: 0 }
    ticks += now.ticks - then.ticks
    switches += now.switches - then.switches
  }
  return { cpuMs: (ticks * 1000) / TICKS_PER_SECOND, switches, processes: after.size }
}

/**
 * Runs `measure(program)` `runs` times for each program, each round starting with the next
 * program, so that a busy moment of a shared machine falls on all of them alike; answers each
 * program's results in a Map.
 */
export async function alternate(programs, runs, measure) {
  const results = new Map(programs.map((bin) => [bin, []]))
  for (let run = 0; run < runs; run += 1) {
    for (let i = 0; i < programs.length; i += 1) {
      const bin = programs[(run + i) % programs.length]
      results.get(bin).push(await measure(bin))
    }
  }
  return results
}

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]
