#!/usr/bin/env python3
"""Draws a brand's skin pictures and writes its language files and licence layout.

    skingen.py [--brand korvane] OUTDIR            write everything under OUTDIR (the archive root)
    skingen.py [--brand korvane] --check SKINDIR   regenerate in memory and compare with SKINDIR

The layouts themselves are written by hand; this program makes the files derived from data.
Output is deterministic: the same sources give the same pixels and the same text bytes. The check
compares pictures by their decoded pixels (one level of tolerance per channel, for libm rounding
differences between machines) and text files byte for byte, line ends aside.
"""

import argparse
import os
import sys

# Keep the source tree free of byte-code caches.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import pictures  # noqa: E402
import raster  # noqa: E402
import texts  # noqa: E402

BRANDS = {
    "korvane": {"product": "Veskarodin Korvane", "name": "Korvane", "maker": "Veskarodin",
                "company": "Veskarodin Software Ltd.", "accent": "#0B6CDE"},
    # Its page dots share a row of 40 pixels: three dots of 8 with 8 between.
    "mirelda": {"product": "Mirelda Pellacor", "name": "Pellacor", "maker": "Mirelda",
                "company": "Mirelda Software Ltd.", "accent": "#09C1C0", "mark": "M", "dot": 8,
                "omit_install_keys": ("anima_text_4", "anima_text_5")},
}


def encode(entry, canvas):
    if entry[4] == "bmp":
        return raster.encode_bmp24(canvas.w, canvas.h, canvas.rgba_bytes())
    return raster.encode_png(canvas.w, canvas.h, canvas.rgba_bytes())


def bmp_pixels(data):
    width, height = int.from_bytes(data[18:22], "little"), int.from_bytes(data[22:26], "little")
    row = (width * 3 + 3) & ~3
    out = bytearray()
    for y in range(height - 1, -1, -1):
        for x in range(width):
            i = 54 + y * row + x * 3
            out += bytes((data[i + 2], data[i + 1], data[i], 255))
    return width, height, bytes(out)


def pixels(path, data):
    return bmp_pixels(data) if path.endswith(".bmp") else raster.decode_png(data)


def close_enough(a, b):
    if a[0] != b[0] or a[1] != b[1]:
        return False
    return all(abs(x - y) <= 1 for x, y in zip(a[2], b[2]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--brand", default="korvane", choices=sorted(BRANDS))
    parser.add_argument("--check", action="store_true")
    parser.add_argument("dir")
    args = parser.parse_args()
    brand = BRANDS[args.brand]

    failures = []
    for path, data in texts.text_files(brand):
        target = os.path.join(args.dir, path)
        if args.check:
            # A checkout may have turned the line ends into CR LF; the content is what counts.
            if not os.path.exists(target) or open(target, "rb").read().replace(b"\r\n", b"\n") != data:
                failures.append(path)
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
    for entry in pictures.pictures(brand):
        path = entry[0]
        data = encode(entry, pictures.render(entry))
        target = os.path.join(args.dir, path)
        if args.check:
            if not os.path.exists(target) or not close_enough(pixels(path, open(target, "rb").read()),
                                                               pixels(path, data)):
                failures.append(path)
        else:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "wb") as f:
                f.write(data)
    if failures:
        for path in failures:
            print("differs from the generator's output: " + path)
        print("regenerate with: tools/skingen/skingen.py --brand %s <skin folder>" % args.brand)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
