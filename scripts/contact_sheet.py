#!/usr/bin/env python3
"""Contact sheets of captured frames: the frames shrunk, a few to a row on a
dark ground, each with its caption (upper-case letters, digits and a few
signs, drawn in a small pixel font) under it. PNG files are read and written
through libpng's simplified interface.

Usage: contact_sheet.py OUT.png [--columns N] [--width W] FRAME.png[=CAPTION] ...
"""
import ctypes
import ctypes.util
import sys

_png = ctypes.CDLL(ctypes.util.find_library("png16") or "libpng16.so.16")


class _Image(ctypes.Structure):
    _fields_ = [("opaque", ctypes.c_void_p), ("version", ctypes.c_uint32), ("width", ctypes.c_uint32),
                ("height", ctypes.c_uint32), ("format", ctypes.c_uint32), ("flags", ctypes.c_uint32),
                ("colormap_entries", ctypes.c_uint32), ("warning_or_error", ctypes.c_uint32),
                ("message", ctypes.c_char * 64)]


_VERSION, _RGB = 1, 2


def read_rgb(path):
    """(width, height, bytes of RGB rows, top row first)."""
    image = _Image(version=_VERSION)
    if not _png.png_image_begin_read_from_file(ctypes.byref(image), path.encode()):
        raise ValueError("%s: %s" % (path, image.message.decode()))
    image.format = _RGB
    buffer = ctypes.create_string_buffer(image.width * image.height * 3)
    if not _png.png_image_finish_read(ctypes.byref(image), None, buffer, 0, None):
        raise ValueError("%s: %s" % (path, image.message.decode()))
    return image.width, image.height, buffer.raw


def write_rgb(path, width, height, data):
    image = _Image(version=_VERSION, width=width, height=height, format=_RGB)
    if not _png.png_image_write_to_file(ctypes.byref(image), path.encode(), 0, bytes(data), 0, None):
        raise ValueError("%s: %s" % (path, image.message.decode()))


# A 3 x 5 pixel font: each glyph five rows of three bits.
_GLYPHS = {
    "0": "111101101101111", "1": "010110010010111", "2": "111001111100111", "3": "111001111001111",
    "4": "101101111001001", "5": "111100111001111", "6": "111100111101111", "7": "111001001001001",
    "8": "111101111101111", "9": "111101111001111", "A": "010101111101101", "B": "110101110101110",
    "C": "011100100100011", "D": "110101101101110", "E": "111100110100111", "F": "111100110100100",
    "G": "011100101101011", "H": "101101111101101", "I": "111010010010111", "J": "001001001101010",
    "K": "101101110101101", "L": "100100100100111", "M": "101111111101101", "N": "110101101101101",
    "O": "010101101101010", "P": "110101110100100", "Q": "010101101110011", "R": "110101110101101",
    "S": "011100010001110", "T": "111010010010010", "U": "101101101101111", "V": "101101101101010",
    "W": "101101111111101", "X": "101101010101101", "Y": "101101010010010", "Z": "111001010100111",
    "-": "000000111000000", ".": "000000000000010", ":": "000010000010000", "/": "001001010100100",
    "(": "010100100100010", ")": "010001001001010", " ": "000000000000000", "_": "000000000000111",
}


def _shrink(width, height, data, out_width):
    """Nearest-pixel scaling to out_width, keeping the shape."""
    out_height = max(1, height * out_width // width)
    xs = [x * width // out_width * 3 for x in range(out_width)]
    rows = []
    for y in range(out_height):
        start = (y * height // out_height) * width * 3
        row = bytearray(out_width * 3)
        for i, x in enumerate(xs):
            row[i * 3:i * 3 + 3] = data[start + x:start + x + 3]
        rows.append(row)
    return out_height, rows


def make_sheet(out, frames, columns=4, tile_width=320):
    """frames: (path, caption) pairs; a missing file leaves a red tile."""
    scale, gap = 2, 8
    caption_height = 5 * scale + 2 * gap
    shrunk = []
    for path, caption in frames:
        try:
            w, h, data = read_rgb(path)
            th, rows = _shrink(w, h, data, tile_width)
        except (OSError, ValueError):
            th, rows = tile_width * 9 // 16, None
        shrunk.append((th, rows, caption))
    tile_height = max(t[0] for t in shrunk)
    count_rows = (len(shrunk) + columns - 1) // columns
    width = columns * (tile_width + gap) + gap
    height = count_rows * (tile_height + caption_height) + gap
    sheet = bytearray(b"\x20\x20\x24" * (width * height))

    def put(x, y, rgb):
        if 0 <= x < width and 0 <= y < height:
            sheet[(y * width + x) * 3:(y * width + x) * 3 + 3] = rgb

    for n, (th, rows, caption) in enumerate(shrunk):
        x0 = gap + (n % columns) * (tile_width + gap)
        y0 = gap + (n // columns) * (tile_height + caption_height)
        if rows is None:
            for y in range(th):
                for x in range(tile_width):
                    put(x0 + x, y0 + y, b"\xa0\x20\x20")
        else:
            for y, row in enumerate(rows):
                at = ((y0 + y) * width + x0) * 3
                sheet[at:at + len(row)] = row
        cx, cy = x0, y0 + tile_height + gap // 2
        for ch in caption.upper()[:tile_width // (4 * scale)]:
            glyph = _GLYPHS.get(ch, _GLYPHS["_"])
            for gy in range(5):
                for gx in range(3):
                    if glyph[gy * 3 + gx] == "1":
                        for sy in range(scale):
                            for sx in range(scale):
                                put(cx + gx * scale + sx, cy + gy * scale + sy, b"\xf0\xf0\xe8")
            cx += 4 * scale
    write_rgb(out, width, height, sheet)


def main(argv):
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) > 1 else 2
    out, columns, width, frames = argv[1], 4, 320, []
    args = iter(argv[2:])
    for a in args:
        if a == "--columns":
            columns = int(next(args))
        elif a == "--width":
            width = int(next(args))
        else:
            path, _, caption = a.partition("=")
            frames.append((path, caption or path.rsplit("/", 1)[-1]))
    make_sheet(out, frames, columns, width)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
