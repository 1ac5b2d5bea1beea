#!/usr/bin/env python3
"""Helpers for the windowed end-to-end run, on the X server named by DISPLAY.

  x11_window.py close TITLE      asks the top-level window titled TITLE to close
                                 (the WM_DELETE_WINDOW message a window manager sends)
  x11_window.py destroy TITLE    destroys such a window under its program (as a session that
                                 ends or a window manager that fails does)
  x11_window.py find TITLE       exits 0 once such a window exists
  x11_window.py shown TITLE LOG TEXT
                                 prints "watching", waits (90 s at most) until such a window
                                 is on the screen (mapped and viewable), prints its size then
                                 ("size W H") and the last line of LOG holding TEXT by then
                                 ("line ..."), then exits 0 when there is one, else 1
  x11_window.py pixel XWD X Y [X Y ...]
                                 prints the pixel of an XWD screen image as R G B, a line
                                 for each point
  x11_window.py geometry TITLE   prints such a window's X Y WIDTH HEIGHT on the screen
  x11_window.py resize TITLE W H resizes such a window (as a window manager would)
  x11_window.py keys TITLE KEY.. the pointer moved into such a window, types each KEY (an X
                                 key name, or names joined by + held together: Alt_L+Return)
                                 as a player does: held a little, then let go
  x11_window.py click TITLE X Y  the pointer moved to (X, Y) of such a window, a click of
                                 the left button: held a little, then let go
"""
import ctypes
import struct
import sys
import time


_X_ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_x_errors = _X_ERROR_HANDLER(lambda display, event: 0)


def open_x11():
    x = ctypes.cdll.LoadLibrary("libX11.so.6")
    x.XOpenDisplay.restype = ctypes.c_void_p
    x.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x.XDefaultRootWindow.restype = ctypes.c_ulong
    x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                             ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                             ctypes.POINTER(ctypes.c_uint)]
    x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
    x.XInternAtom.restype = ctypes.c_ulong
    x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
    x.XFlush.argtypes = [ctypes.c_void_p]
    x.XCloseDisplay.argtypes = [ctypes.c_void_p]
    # A window the program makes and drops again (as the GL driver's set-up
    # does) may be gone between listing the windows and asking one its name:
    # such a request fails and is skipped, where Xlib's own handler would end
    # the helper.
    x.XSetErrorHandler.argtypes = [_X_ERROR_HANDLER]
    x.XSetErrorHandler(_ignore_x_errors)
    display = x.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")
    return x, display


def find_window(x, display, title):
    root = x.XDefaultRootWindow(display)
    root_ret, parent = ctypes.c_ulong(), ctypes.c_ulong()
    children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not x.XQueryTree(display, root, ctypes.byref(root_ret), ctypes.byref(parent), ctypes.byref(children),
                        ctypes.byref(count)):
        return None
    for i in range(count.value):
        name = ctypes.c_char_p()
        if x.XFetchName(display, children[i], ctypes.byref(name)) and name.value == title.encode():
            return children[i]
    return None


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("client", ClientMessage), ("pad", ctypes.c_long * 24)]


def close(title):
    x, display = open_x11()
    window = find_window(x, display, title)
    if window is None:
        sys.exit("no window titled %s" % title)
    event = XEvent()
    event.client.type = 33  # ClientMessage
    event.client.window = window
    event.client.message_type = x.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.l[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x.XFlush(display)
    x.XCloseDisplay(display)


def destroy(title):
    x, display = open_x11()
    window = find_window(x, display, title)
    if window is None:
        sys.exit("no window titled %s" % title)
    x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XDestroyWindow(display, window)
    x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x.XSync(display, 0)
    x.XCloseDisplay(display)


def find(title):
    x, display = open_x11()
    found = find_window(x, display, title) is not None
    x.XCloseDisplay(display)
    sys.exit(0 if found else 1)


class WindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("border_width", ctypes.c_int), ("depth", ctypes.c_int), ("visual", ctypes.c_void_p),
                ("root", ctypes.c_ulong), ("class_", ctypes.c_int), ("bit_gravity", ctypes.c_int),
                ("win_gravity", ctypes.c_int), ("backing_store", ctypes.c_int), ("backing_planes", ctypes.c_ulong),
                ("backing_pixel", ctypes.c_ulong), ("save_under", ctypes.c_int), ("colormap", ctypes.c_ulong),
                ("map_installed", ctypes.c_int), ("map_state", ctypes.c_int), ("all_event_masks", ctypes.c_long),
                ("your_event_mask", ctypes.c_long), ("do_not_propagate_mask", ctypes.c_long),
                ("override_redirect", ctypes.c_int), ("screen", ctypes.c_void_p)]


def shown(title, log, text):
    x, display = open_x11()
    x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(WindowAttributes)]
    attributes = WindowAttributes()
    print("watching", flush=True)
    # Asked every millisecond, so that a window shown some time before the
    # text is written is seen in that time.
    for _ in range(90000):
        window = find_window(x, display, title)
        if window is not None and x.XGetWindowAttributes(display, window, ctypes.byref(attributes)) and \
                attributes.map_state == 2:  # IsViewable
            try:
                with open(log, errors="replace") as f:
                    lines = [line.rstrip("\n") for line in f if text in line]
            except OSError:
                lines = []
            x.XCloseDisplay(display)
            print("size", attributes.width, attributes.height)
            if lines:
                print("line", lines[-1])
            sys.exit(0 if lines else "the window came on the screen before %s held %r" % (log, text))
        time.sleep(0.001)
    sys.exit("no window titled %s came on the screen" % title)


def geometry(title):
    x, display = open_x11()
    window = find_window(x, display, title)
    if window is None:
        sys.exit("no window titled %s" % title)
    x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
        [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
    x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                                        ctypes.POINTER(ctypes.c_ulong)]
    root = ctypes.c_ulong()
    gx, gy = ctypes.c_int(), ctypes.c_int()
    width, height, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    x.XGetGeometry(display, window, ctypes.byref(root), ctypes.byref(gx), ctypes.byref(gy), ctypes.byref(width),
                   ctypes.byref(height), ctypes.byref(border), ctypes.byref(depth))
    sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    x.XTranslateCoordinates(display, window, x.XDefaultRootWindow(display), 0, 0, ctypes.byref(sx), ctypes.byref(sy),
                            ctypes.byref(child))
    print(sx.value, sy.value, width.value, height.value)
    x.XCloseDisplay(display)


def resize(title, width, height):
    x, display = open_x11()
    window = find_window(x, display, title)
    if window is None:
        sys.exit("no window titled %s" % title)
    x.XResizeWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_uint, ctypes.c_uint]
    x.XResizeWindow(display, window, width, height)
    x.XFlush(display)
    x.XCloseDisplay(display)


def keys(title, names):
    x, display = open_x11()
    window = find_window(x, display, title)
    if window is None:
        sys.exit("no window titled %s" % title)
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x.XStringToKeysym.restype = ctypes.c_ulong
    x.XStringToKeysym.argtypes = [ctypes.c_char_p]
    x.XKeysymToKeycode.restype = ctypes.c_ubyte
    x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
    # Keys go where the pointer is when no window manager gives the focus.
    x.XWarpPointer(display, 0, window, 0, 0, 0, 0, 40, 40)
    x.XFlush(display)
    time.sleep(0.1)
    for name in names:
        codes = [x.XKeysymToKeycode(display, x.XStringToKeysym(part.encode())) for part in name.split("+")]
        if 0 in codes:
            sys.exit("no key %s" % name)
        for code in codes:
            xtst.XTestFakeKeyEvent(display, code, 1, 0)
        x.XFlush(display)
        time.sleep(0.15)
        for code in reversed(codes):
            xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x.XFlush(display)
        time.sleep(0.15)
    x.XCloseDisplay(display)


def click(title, px, py):
    x, display = open_x11()
    window = find_window(x, display, title)
    if window is None:
        sys.exit("no window titled %s" % title)
    xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
    xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
    x.XWarpPointer.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong] + [ctypes.c_int] * 2 + \
        [ctypes.c_uint] * 2 + [ctypes.c_int] * 2
    x.XWarpPointer(display, 0, window, 0, 0, 0, 0, px, py)
    x.XFlush(display)
    time.sleep(0.1)
    xtst.XTestFakeButtonEvent(display, 1, 1, 0)
    x.XFlush(display)
    time.sleep(0.15)
    xtst.XTestFakeButtonEvent(display, 1, 0, 0)
    x.XFlush(display)
    time.sleep(0.15)
    x.XCloseDisplay(display)


def pixel(path, points):
    data = open(path, "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, byte_order, bits_per_pixel, bytes_per_line = fields[0], fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask, ncolors = fields[14], fields[15], fields[16], fields[19]

    def channel(value, mask):
        shift = (mask & -mask).bit_length() - 1
        return (value & mask) >> shift
    for px, py in points:
        offset = header_size + ncolors * 12 + py * bytes_per_line + px * bits_per_pixel // 8
        raw = data[offset:offset + bits_per_pixel // 8]
        value = int.from_bytes(raw, "little" if byte_order == 0 else "big")
        print(channel(value, red_mask), channel(value, green_mask), channel(value, blue_mask))


if __name__ == "__main__":
    command = sys.argv[1] if len(sys.argv) > 1 else ""
    if command == "close":
        close(sys.argv[2])
    elif command == "destroy":
        destroy(sys.argv[2])
    elif command == "find":
        find(sys.argv[2])
    elif command == "shown":
        shown(sys.argv[2], sys.argv[3], sys.argv[4])
    elif command == "geometry":
        geometry(sys.argv[2])
    elif command == "resize":
        resize(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif command == "keys":
        keys(sys.argv[2], sys.argv[3:])
    elif command == "click":
        click(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif command == "pixel":
        numbers = [int(n) for n in sys.argv[3:]]
        pixel(sys.argv[2], list(zip(numbers[0::2], numbers[1::2])))
    else:
        sys.exit(__doc__)
