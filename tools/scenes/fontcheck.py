#!/usr/bin/python3
"""List the code points a TrueType font maps (cmap formats 4 and 12), and check required ones."""
import struct
import sys


def cmap_codepoints(data):
    num = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(num):
        tag, _, off, ln = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        tables[tag] = (off, ln)
    off = tables[b"cmap"][0]
    n = struct.unpack(">H", data[off + 2:off + 4])[0]
    cps = set()
    for i in range(n):
        _, _, sub = struct.unpack(">HHI", data[off + 4 + 8 * i:off + 12 + 8 * i])
        s = off + sub
        fmt = struct.unpack(">H", data[s:s + 2])[0]
        if fmt == 4:
            segx2 = struct.unpack(">H", data[s + 6:s + 8])[0]
            seg = segx2 // 2
            ends = struct.unpack(">%dH" % seg, data[s + 14:s + 14 + segx2])
            starts = struct.unpack(">%dH" % seg, data[s + 16 + segx2:s + 16 + 2 * segx2])
            deltas = struct.unpack(">%dh" % seg, data[s + 16 + 2 * segx2:s + 16 + 3 * segx2])
            ro_pos = s + 16 + 3 * segx2
            ros = struct.unpack(">%dH" % seg, data[ro_pos:ro_pos + segx2])
            for k in range(seg):
                for c in range(starts[k], ends[k] + 1):
                    if c == 0xFFFF:
                        continue
                    if ros[k] == 0:
                        g = (c + deltas[k]) & 0xFFFF
                    else:
                        p = ro_pos + 2 * k + ros[k] + 2 * (c - starts[k])
                        g = struct.unpack(">H", data[p:p + 2])[0]
                        if g:
                            g = (g + deltas[k]) & 0xFFFF
                    if g:
                        cps.add(c)
        elif fmt == 12:
            ng = struct.unpack(">I", data[s + 12:s + 16])[0]
            for k in range(ng):
                a, b, g = struct.unpack(">III", data[s + 16 + 12 * k:s + 28 + 12 * k])
                for c in range(a, b + 1):
                    if g + (c - a):
                        cps.add(c)
    return cps


def main():
    data = open(sys.argv[1], "rb").read()
    cps = cmap_codepoints(data)
    need = set(range(0x20, 0x7F))
    for arg in sys.argv[2:]:
        need |= {ord(ch) for ch in arg}
    missing = sorted(need - cps)
    non_ascii = "".join(chr(c) for c in sorted(cps) if c > 0x7E)
    print("%d code points; beyond ASCII: %s" % (len(cps), non_ascii))
    if missing:
        print("MISSING: " + " ".join("U+%04X" % c for c in missing))
        return 1
    print("all required characters present")
    return 0


if __name__ == "__main__":
    sys.exit(main())
