// A D-Bus session bus of a test's own, with a real notification server (dunst) or the tests'
// recording one on it, and the desktop's accessibility bus.
import { execFileSync, spawn } from 'node:child_process'
import { existsSync, readFileSync, writeFileSync } from 'node:fs'
import path from 'node:path'
import { waitFor, waitForLine } from './harness.mjs'
import { stopChild } from './exits.mjs'

const RECORDING_SERVER = path.join(process.env.VELNOR_BUILD_DIR || 'build', 'tests/recording_notification_server')

// No activatable services, so nothing answers unless the test starts it; eavesdropping allowed
// for dbus-monitor.
export async function privateBus(home) {
  const config = path.join(home.HOME, 'session-bus.conf')
  writeFileSync(
    config,
    `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=${home.HOME}</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`,
  )
  const daemon = spawn('dbus-daemon', [`--config-file=${config}`, '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'pipe'],
  })
  const [, address] = await waitForLine(daemon, /^(unix:\S+)\n/m)
  const children = [daemon]
  const env = { ...process.env, HOME: home.HOME, DBUS_SESSION_BUS_ADDRESS: address }
  const hasOwner = (name) =>
    execFileSync('dbus-send', [
      `--bus=${address}`, '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus',
      'org.freedesktop.DBus.NameHasOwner', `string:${name}`,
    ]).toString().includes('boolean true')
  const serverRuns = () => hasOwner('org.freedesktop.Notifications')
  return {
    address,
    // Whether some client owns `name` on this bus.
    hasOwner,
    // A real notification server on this bus.
    async startNotificationServer() {
      const dunst = spawn('dunst', ['-config', '/dev/null'], { env, stdio: 'ignore' })
      children.push(dunst)
      await waitFor(serverRuns, 'the notification server')
    },
    /**
     * The tests' own notification server, which says it has `capabilities` and records each
     * Notify and CloseNotification call: `notifications()` gives the Notify calls, as objects
     * with the `id` the server handed out, in order; `closed()` the ids given to
     * CloseNotification, in order.
     */
    async startRecordingServer(capabilities) {
      const log = path.join(home.HOME, `notifications-${children.length}.jsonl`)
      const server = spawn(RECORDING_SERVER, [log, ...capabilities], { env, stdio: ['ignore', 'pipe', 'pipe'] })
      children.push(server)
      await waitForLine(server, /^ready$/m)
      const calls = (member) =>
        (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean).map((line) => JSON.parse(line)) : [])
          .filter((call) => call.member === member)
      return {
        notifications: () => calls('Notify'),
        closed: () => calls('CloseNotification').map((call) => call.id),
        async stop() {
          await stopChild(server, 'the notification server')
        },
      }
    },
    /**
     * The desktop's accessibility bus (at-spi2-core's launcher, as a desktop session starts it),
     * its switch (`org.a11y.Status` `IsEnabled`) set to `enabled` as GNOME and Orca set it.
     */
    async startAccessibilityBus({ enabled }) {
      // The launcher keeps the switch in GSettings; this bus has no dconf service to write it to.
      const launcherEnv = { ...env, GSETTINGS_BACKEND: 'memory' }
      children.push(spawn('/usr/libexec/at-spi-bus-launcher', [], { env: launcherEnv, stdio: 'ignore' }))
      await waitFor(() => hasOwner('org.a11y.Bus'), 'the accessibility bus')
      execFileSync('dbus-send', [
        `--bus=${address}`, '--print-reply', '--dest=org.a11y.Bus', '/org/a11y/bus',
        'org.freedesktop.DBus.Properties.Set', 'string:org.a11y.Status', 'string:IsEnabled', `variant:boolean:${enabled}`,
      ])
    },
    // Everything sent to the notification server, as dbus-monitor prints it.
    watchNotifications() {
      const monitor = spawn('dbus-monitor', [
        `--address`, address,
        "type='method_call',interface='org.freedesktop.Notifications',member='Notify'",
      ], { stdio: ['ignore', 'pipe', 'ignore'] })
      children.push(monitor)
      const seen = { text: '' }
      monitor.stdout.on('data', (d) => (seen.text += d))
      return seen
    },
    stop() {
      for (const child of children.reverse()) child.kill('SIGTERM')
    },
  }
}
