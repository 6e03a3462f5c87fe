import { execFileSync, spawn } from 'node:child_process'
import { waitForLine } from './harness.mjs'
import { untilExited } from './exits.mjs'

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
      child.stdin.end()
      await untilExited(child, `the grab of ${keysym} to be let go`)
    },
  }
}

// Tries the grab of one key (the keycode that carries argv[1] in the layout now) with the
// modifiers argv[2] on the root window and lets go at once; prints whether another client holds it.
const GRAB_PROBE = `${XLIB_PRELUDE}
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                       ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XUngrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong]
refused = []
# The error's code sits after its type, display, resource and serial (XErrorEvent).
on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(
    lambda display, error: refused.append(ctypes.string_at(error, 33)[32]) or 0)
x.XSetErrorHandler(on_error)
code, modifiers = keycode(sys.argv[1].encode()), int(sys.argv[2])
x.XGrabKey(d, code, modifiers, x.XDefaultRootWindow(d), 1, 1, 1)
x.XSync(d, 0)
if not refused:
    x.XUngrabKey(d, code, modifiers, x.XDefaultRootWindow(d))
    x.XSync(d, 0)
elif refused != [10]:  # BadAccess: another client's grab
    sys.exit(f'X error {refused}')
print('taken' if refused else 'free', code)
`

/**
 * Whether another client holds the grab of the key that carries `keysym` in the keyboard's layout
 * now, with `modifiers` (an X modifier mask), on the display of `env`; with that key's code.
 */
export function keyGrabbedElsewhere(keysym, modifiers, env = process.env) {
  const said = execFileSync('python3', ['-c', GRAB_PROBE, keysym, String(modifiers)], { env, encoding: 'utf8' })
  const [, state, keycode] = /^(taken|free) (\d+)$/m.exec(said)
  return { taken: state === 'taken', keycode: Number(keycode) }
}

/** The keycode that carries `keysym` in the keyboard's layout now, on the display of `env`. */
export function keycodeOf(keysym, env = process.env) {
  return Number(execFileSync('python3', ['-c', `${XLIB_PRELUDE}\nprint(keycode(sys.argv[1].encode()))`, keysym], { env, encoding: 'utf8' }).trim())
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

// Reads each frame of the first top-level window mapped with the name argv[1], from its map on,
// as fast as the X server hands them out, until its page has painted: the first frame that is
// not all of one colour. Prints, for each frame, the milliseconds since the map, the share of
// near-white pixels and the top-left pixel's colour.
// The window must be a child of the root: a bare server, no window manager's frame around it.
const FIRST_FRAMES_WATCHER = `${XLIB_PRELUDE}
import time
class XImage(ctypes.Structure):
    _fields_ = [('width', ctypes.c_int), ('height', ctypes.c_int), ('xoffset', ctypes.c_int),
                ('format', ctypes.c_int), ('data', ctypes.c_void_p), ('byte_order', ctypes.c_int),
                ('bitmap_unit', ctypes.c_int), ('bitmap_bit_order', ctypes.c_int),
                ('bitmap_pad', ctypes.c_int), ('depth', ctypes.c_int),
                ('bytes_per_line', ctypes.c_int), ('bits_per_pixel', ctypes.c_int)]
# A read of a window that has just gone away is no reason to end.
ignore = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda display, error: 0)
x.XSetErrorHandler(ignore)
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XGetImage.restype = ctypes.POINTER(XImage)
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x.XFree.argtypes = [ctypes.c_void_p]
name, limit = sys.argv[1].encode(), float(sys.argv[2])
x.XSelectInput(d, x.XDefaultRootWindow(d), 1 << 19)  # SubstructureNotifyMask: the maps
x.XSync(d, 0)
print('watching', flush=True)

def name_of(window):
    text = ctypes.c_char_p()
    return text.value if x.XFetchName(d, window, ctypes.byref(text)) and text.value else b''

event = ctypes.create_string_buffer(192)
while True:
    x.XNextEvent(d, event)
    window = int.from_bytes(event.raw[40:48], 'little')
    if int.from_bytes(event.raw[0:4], 'little') == 19 and name_of(window) == name:  # MapNotify
        break
mapped = time.monotonic()
near_white = bytes(1 if i >= 0xe0 else 0 for i in range(256))
# A ZPixmap of depth 24 holds a pixel as blue, green, red and a pad byte.
def count(tables, data):
    b, g, r = (int.from_bytes(data[c::4].translate(tables[c]), 'big') for c in range(3))
    return (b & g & r).bit_count()
attributes = ctypes.create_string_buffer(256)
while time.monotonic() - mapped < limit:
    x.XGetWindowAttributes(d, window, attributes)
    width, height = (int.from_bytes(attributes.raw[i:i + 4], 'little') for i in (8, 12))
    image = x.XGetImage(d, window, 0, 0, width, height, 0xffffffff, 2)  # ZPixmap
    if not image:
        continue
    at = (time.monotonic() - mapped) * 1000
    data = ctypes.string_at(image.contents.data, image.contents.bytes_per_line * height)
    x.XFree(image.contents.data)
    x.XFree(image)
    pixels = width * height
    white = count([near_white] * 3, data) / pixels
    print(f'frame {at:.0f} {white:.4f} {data[2::-1].hex()}', flush=True)
    corner = [bytes(1 if i == data[c] else 0 for i in range(256)) for c in range(3)]
    if count(corner, data) / pixels < 0.995:
        print('painted', flush=True)
        sys.exit(0)
sys.exit('the page never painted')
`

/**
 * Starts watching for the window named `name` to be mapped (on a bare server); `frames` resolves
 * with every frame read from its map until its page has painted: {atMs, white (the share of
 * near-white pixels), corner (a colour)}.
 */
export async function watchFirstFrames(name, env = process.env) {
  const { child, printed } = await startClient(FIRST_FRAMES_WATCHER, /watching/, {
    env,
    args: [name, '30'],
  })
  // The watcher gives up by itself after its 30 s; the limit here is for one that hangs.
  const frames = untilExited(child, `the watch of the first frames of ${name}`, 40000).then(({ code }) => {
    const lines = printed().split('\n')
    if (code !== 0 || !lines.includes('painted')) throw new Error(`${name}: ${printed()}`)
    return lines
      .map((line) => /^frame (\d+) ([\d.]+) ([0-9a-f]{6})$/.exec(line))
      .filter(Boolean)
      .map(([, atMs, white, corner]) => ({ atMs: Number(atMs), white: Number(white), corner: `#${corner}` }))
  })
  return { frames, stop: () => child.kill('SIGTERM') }
}

// Prints the name of each top-level window as it is mapped, one a line. The windows must be
// children of the root: a bare server, no window manager's frame around them.
const MAP_WATCHER = `${XLIB_PRELUDE}
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_char_p]
x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
x.XSelectInput(d, x.XDefaultRootWindow(d), 1 << 19)  # SubstructureNotifyMask
x.XSync(d, 0)
print('watching', flush=True)
event = ctypes.create_string_buffer(192)
while True:
    x.XNextEvent(d, event)
    raw = event.raw
    if int.from_bytes(raw[0:4], 'little') != 19:  # MapNotify
        continue
    name = ctypes.c_char_p()
    x.XFetchName(d, int.from_bytes(raw[40:48], 'little'), ctypes.byref(name))
    print((name.value or b'').decode(errors='replace'), flush=True)
`

/** Watches top-level windows being mapped on the display; `mapped()` gives their names so far. */
export async function watchMappedWindows(env = process.env) {
  const { child, printed } = await startClient(MAP_WATCHER, /watching/, { env })
  return {
    mapped: () => printed().split('\n').filter(Boolean),
    stop: () => child.kill('SIGTERM'),
  }
}
