#!/usr/bin/env python3
"""Writes Quorvelle.ico and QuorvelleLocked.ico from the one drawing both
programs use, linux/icon/quorvelle.svg and quorvelle-locked.svg: every size
the tray (16, 20 and 24 px at 100, 125 and 150 %), Explorer, Alt+Tab and the
Start menu ask for, 32-bit with alpha. Every image is stored PNG-compressed,
as Windows reads them since Vista: the exe must stay under 250,000 bytes, and
the same images as bitmaps would cost about 80 KB more.

ImageMagick's `convert` draws the SVG at each size, and `zopfli` (when it is
there) deflates the images; the .ico files are committed, so the build needs
neither. Run from anywhere; writes beside this
script. `make_icon.py --check` only reads the committed files and says
whether each holds the sizes below, 32-bit PNG images of the size they claim.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 256)
ICONS = (("Quorvelle.ico", "quorvelle.svg"), ("QuorvelleLocked.ico", "quorvelle-locked.svg"))
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
HERE = os.path.dirname(os.path.abspath(__file__))
SVG_DIR = os.path.join(HERE, "..", "linux", "icon")


def render_rgba(svg, size):
    """The drawing at size x size as straight RGBA bytes, row by row."""
    # The SVG's own grid is 32 px at 96 dpi: drawn at 96 * size / 32 dpi it
    # comes out at the size wanted, instead of a 32 px picture scaled.
    out = subprocess.run(
        ["convert", "-background", "none", "-density", str(96 * size / 32), svg,
         "-resize", "%dx%d!" % (size, size), "-depth", "8", "rgba:-"],
        check=True, capture_output=True).stdout
    if len(out) != size * size * 4:
        raise SystemExit("convert gave %d bytes for %d px" % (len(out), size))
    return out


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, row, prior):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - 4] if i >= 4 else 0
        b = prior[i]
        c = prior[i - 4] if i >= 4 else 0
        predictor = (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]
        out[i] = (x - predictor) & 0xFF
    return bytes([kind]) + bytes(out)


def filtered(rgba, size, choose):
    stride = size * 4
    prior = bytes(stride)
    lines = []
    for y in range(size):
        row = rgba[y * stride:(y + 1) * stride]
        lines.append(choose(row, prior))
        prior = row
    return b"".join(lines)


def png(rgba, size):
    """The smallest of a few filter choices, each deflated at level 9: the
    images are flat drawings, where one filter for the whole image often
    wins over the per-row guess."""
    def fixed(kind):
        return lambda row, prior: filter_row(kind, row, prior)

    def per_row(row, prior):
        return min((filter_row(k, row, prior) for k in range(5)),
                   key=lambda f: sum(v if v < 128 else 256 - v for v in f[1:]))

    best = None
    zopfli = shutil.which("zopfli")
    for choose in [fixed(k) for k in range(5)] + [per_row]:
        raw = filtered(rgba, size, choose)
        candidates = []
        for strategy in (zlib.Z_DEFAULT_STRATEGY, zlib.Z_FILTERED):
            z = zlib.compressobj(9, zlib.DEFLATED, 15, 9, strategy)
            candidates.append(z.compress(raw) + z.flush())
        if zopfli:
            # Zopfli's deflate is some 5 % smaller than zlib's best, read
            # the same by every inflater.
            with tempfile.NamedTemporaryFile() as f:  # it reads a file, not a pipe
                f.write(raw)
                f.flush()
                candidates.append(subprocess.run([zopfli, "--zlib", "--i100", "-c", f.name],
                                                 check=True, capture_output=True).stdout)
        for data in candidates:
            if zlib.decompress(data) != raw:
                raise SystemExit("a deflate stream that does not read back")
            if best is None or len(data) < len(best):
                best = data

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    # 8-bit RGBA: the 32bpp ARGB Windows asks of a PNG in an icon.
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return PNG_SIGNATURE + chunk(b"IHDR", ihdr) + chunk(b"IDAT", best) + chunk(b"IEND", b"")


def ico(images):
    """An .ico of (size, png) pairs, smallest first."""
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    data = b""
    for size, image in images:
        side = 0 if size == 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset + len(data))
        data += image
    return directory + data


def check(path):
    """What is wrong with an .ico, or an empty list."""
    blob = open(path, "rb").read()
    problems = []
    reserved, kind, count = struct.unpack_from("<HHH", blob, 0)
    if (reserved, kind) != (0, 1):
        return ["not an icon file"]
    seen = []
    for i in range(count):
        w, h, colours, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", blob, 6 + 16 * i)
        size = w or 256
        seen.append(size)
        image = blob[offset:offset + length]
        if (w, h, colours, planes, bits) != (w, w, 0, 1, 32):
            problems.append("%d px: not a square 32-bit entry" % size)
        if not image.startswith(PNG_SIGNATURE) or len(image) != length:
            problems.append("%d px: not a whole PNG" % size)
            continue
        pw, ph, depth, colour_type = struct.unpack_from(">IIBB", image, 16)
        if (pw, ph, depth, colour_type) != (size, size, 8, 6):
            problems.append("%d px: the PNG is %dx%d, depth %d, colour type %d" % (size, pw, ph, depth, colour_type))
    if tuple(seen) != SIZES:
        problems.append("sizes %s, not %s" % (seen, list(SIZES)))
    return problems


def main():
    if sys.argv[1:] == ["--check"]:
        failed = False
        for name, _ in ICONS:
            problems = check(os.path.join(HERE, name))
            for p in problems:
                print("%s: %s" % (name, p), file=sys.stderr)
            failed = failed or bool(problems)
            if not problems:
                print("%s: %s px, 32-bit PNG" % (name, ", ".join(map(str, SIZES))))
        return 1 if failed else 0
    for name, svg in ICONS:
        images = [(size, png(render_rgba(os.path.join(SVG_DIR, svg), size), size)) for size in SIZES]
        blob = ico(images)
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(blob)
        print("%s: %d bytes (%s)" % (name, len(blob), ", ".join("%d px %d" % (s, len(i)) for s, i in images)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
