#!/usr/bin/env python3
"""Copies PNGs with their pixel data deflated at zlib's level 9.

The desktop reads its small menu copies stored uncompressed (no inflating
on the way to the first frame); the web downloads them, so it gets them
compressed. Chunks other than IDAT are kept as they are, and the rows are
not refiltered: the same pixels decode from the copy.

    pack_png.py OUT_DIR IN.png...   (each written to OUT_DIR under its own name)
"""
import os
import struct
import sys
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def packed(png):
    if png[:8] != SIGNATURE:
        raise ValueError("not a PNG")
    out, idat, at = [SIGNATURE], [], 8
    while at < len(png):
        (n,) = struct.unpack(">I", png[at:at + 4])
        kind, data = png[at + 4:at + 8], png[at + 8:at + 8 + n]
        at += 12 + n
        if kind == b"IDAT":
            idat.append(data)
            continue
        if idat:  # the pixels go where their chunks stood
            out.append(chunk(b"IDAT", zlib.compress(zlib.decompress(b"".join(idat)), 9)))
            idat = []
        out.append(chunk(kind, data))
    return b"".join(out)


def main(argv):
    out_dir, files = argv[1], argv[2:]
    os.makedirs(out_dir, exist_ok=True)
    for f in files:
        with open(f, "rb") as src:
            data = packed(src.read())
        with open(os.path.join(out_dir, os.path.basename(f)), "wb") as dst:
            dst.write(data)


if __name__ == "__main__":
    main(sys.argv)
