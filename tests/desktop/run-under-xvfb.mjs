#!/usr/bin/env node
// Runs desktop test files (all of them when none is named) one after the other under an X server
// of their own; each file starts its own program instances with private homes. Xvfb picks its
// display number itself, so runs side by side never take the same one.
//
//   tests/desktop/run-under-xvfb.mjs [tests/desktop/foo.test.mjs ...]
import { spawn } from 'node:child_process'
import { readdirSync } from 'node:fs'
import path from 'node:path'
import { fileURLToPath } from 'node:url'
import { startXServer } from './support/xserver.mjs'

const here = path.dirname(fileURLToPath(import.meta.url))
process.chdir(path.resolve(here, '../..'))
const named = process.argv.slice(2)
const files = named.length > 0 ? named : readdirSync(here).filter((name) => name.endsWith('.test.mjs')).map((name) => path.join('tests/desktop', name))

const x = await startXServer('1600x1000')
const run = spawn(process.execPath, ['--test', '--test-concurrency=1', '--test-timeout=240000', ...files], { env: x.env, stdio: 'inherit' })
const stopRun = () => run.kill('SIGTERM')
process.once('SIGTERM', stopRun)
process.once('SIGINT', stopRun)
const code = await new Promise((resolve) => run.once('exit', (exitCode) => resolve(exitCode ?? 1)))
await x.stop()
process.exit(code)
