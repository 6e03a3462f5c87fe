import { spawn } from 'node:child_process'
import { waitForLine } from './harness.mjs'

// The start of a Python script that talks to the X server through plain ctypes on libX11,
// so no Python package is needed: `x` is the library, `d` the open display, and
// `keycode(name)` gives a key's code from its keysym name.
export const XLIB_PRELUDE = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
d = x.XOpenDisplay(None)
if not d:
    sys.exit('cannot open the display')
keycode = lambda name: x.XKeysymToKeycode(d, x.XStringToKeysym(name))
`

// Runs one of the scripts below as an X client of its own; resolves once it has printed a line
// matching `ready`, with `printed()`, what it printed after that.
async function startClient(script, ready, { env = process.env, args = [], stdin = 'ignore' } = {}) {
  const child = spawn('python3', ['-c', script, ...args], { env, stdio: [stdin, 'pipe', 'pipe'] })
  await waitForLine(child, ready)
  let printed = ''
  child.stdout.on('data', (d) => (printed += d))
  return { child, printed: () => printed }
}

// Holds one key grab on the root window, as another program would, until stdin closes.
const GRABBER = `${XLIB_PRELUDE}
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                       ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XGrabKey(d, keycode(sys.argv[1].encode()), int(sys.argv[2]), x.XDefaultRootWindow(d), 1, 1, 1)
x.XSync(d, 0)
print('grabbed', flush=True)
sys.stdin.read()
`
export const CONTROL_MASK = 4
export const MOD1_MASK = 8 // Alt

/** Grabs `keysym` with `modifiers` (an X modifier mask) on the display of `env`; `release()` lets go. */
export async function grabKey(keysym, modifiers, env = process.env) {
  const { child } = await startClient(GRABBER, /grabbed/, { env, args: [keysym, String(modifiers)], stdin: 'pipe' })
  return {
    async release() {
      const exited = new Promise((r) => child.once('exit', r))
      child.stdin.end()
      await exited
    },
  }
}

// Prints each launch-feedback message broadcast on the root window, one a line: the ones
// launchers and programs send as _NET_STARTUP_INFO_BEGIN and _NET_STARTUP_INFO client messages,
// 20 bytes each, ending with a zero byte.
const STARTUP_WATCHER = `${XLIB_PRELUDE}
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
begin = x.XInternAtom(d, b'_NET_STARTUP_INFO_BEGIN', 0)
more = x.XInternAtom(d, b'_NET_STARTUP_INFO', 0)
x.XSelectInput(d, x.XDefaultRootWindow(d), 1 << 22)  # PropertyChangeMask, as senders address them
x.XSync(d, 0)
print('watching', flush=True)
event = ctypes.create_string_buffer(192)
message = b''
while True:
    x.XNextEvent(d, event)
    raw = event.raw
    if int.from_bytes(raw[0:4], 'little') != 33:  # ClientMessage
        continue
    kind = int.from_bytes(raw[40:48], 'little')
    if kind == begin:
        message = b''
    elif kind != more:
        continue
    data = raw[56:76]
    message += data
    if b'\\0' in data:
        print(message.split(b'\\0')[0].decode(), flush=True)
        message = b''
`

/** Watches the launch-feedback messages on the display; `messages()` gives those seen so far. */
export async function watchStartupMessages(env = process.env) {
  const { child, printed } = await startClient(STARTUP_WATCHER, /watching/, { env })
  return {
    messages: () => printed().split('\n').filter(Boolean),
    stop: () => child.kill('SIGTERM'),
  }
}

// A window of another X client that takes the focus once it is mapped and prints the keycode of
// each key pressed in it.
const KEY_COUNTER = `${XLIB_PRELUDE}
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
window = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), 0, 0, 100, 100, 0, 0, 0)
x.XSelectInput(d, window, 1 | (1 << 17))  # KeyPressMask, StructureNotifyMask
x.XMapWindow(d, window)
event = ctypes.create_string_buffer(192)
while True:
    x.XNextEvent(d, event)
    kind = int.from_bytes(event.raw[0:4], 'little')
    if kind == 19:  # MapNotify
        x.XSetInputFocus(d, window, 1, 0)
        x.XSync(d, 0)
        print('focused', flush=True)
    elif kind == 2:  # KeyPress: the keycode follows the window, times, positions and state
        print('key', int.from_bytes(event.raw[84:88], 'little'), int.from_bytes(event.raw[56:64], 'little'), flush=True)
`

/**
 * Another program's window with the keyboard focus; `keycodes()` gives the keys it got so far,
 * `times()` the X server's time of each (milliseconds).
 */
export async function focusedKeyWindow(env = process.env) {
  const { child, printed } = await startClient(KEY_COUNTER, /focused/, { env })
  const keys = () => [...printed().matchAll(/^key (\d+) (\d+)$/gm)]
  return {
    keycodes: () => keys().map((m) => Number(m[1])),
    times: () => keys().map((m) => Number(m[2])),
    stop: () => child.kill('SIGTERM'),
  }
}
