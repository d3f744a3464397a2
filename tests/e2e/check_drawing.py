#!/usr/bin/env python3
"""Plays the same scripted frames twice, drawn with the drawing caches and with --plain-drawing, and
checks that the pictures agree: in every screenshot the script takes, the mean difference per channel
stays below MAX_MEAN and almost no pixel (at most MAX_FAR_SHARE of them) is far (more than FAR in a
channel) from the other picture's pixel at the same place and from each of its eight neighbours.
Pictures scaled once to their drawn size sample their source a fraction of a pixel apart from pictures
scaled at every draw, so an edge may move by a pixel; a disc drawn in the wrong place, missing or in
another colour shows as thousands of far pixels.

    check_drawing.py FLICK SCRIPT WORK_DIR
"""
import pathlib
import re
import struct
import subprocess
import sys
import zlib

FAR = 48              # a channel difference that a person would see
MAX_FAR_SHARE = 0.002  # of all pixels: about 1800 at 1280x720, a third of a disc
MAX_MEAN = 2.0        # mean absolute difference per channel


def read_png(path):
    """(width, height, channels, rows) of an 8-bit non-interlaced RGB or RGBA PNG."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s is not a PNG" % path)
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or interlace or colour not in (2, 6):
        raise ValueError("%s: unsupported PNG layout" % path)
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


def near_neighbour(ra, ca, rb, cb, w, h, x, y):
    """Whether pixel (x, y) of the first picture is within FAR of a pixel next to (x, y) in the second."""
    pa = ra[y][x * ca:x * ca + 3]
    for ny in range(max(0, y - 1), min(h, y + 2)):
        for nx in range(max(0, x - 1), min(w, x + 2)):
            pb = rb[ny][nx * cb:nx * cb + 3]
            if all(abs(pa[k] - pb[k]) <= FAR for k in range(3)):
                return True
    return False


def compare(a, b):
    """(share of far pixels, mean difference, the first far pixel) of two decoded pictures."""
    wa, ha, ca, ra = a
    wb, hb, cb, rb = b
    if (wa, ha) != (wb, hb):
        return 1.0, 255.0, "sizes %dx%d and %dx%d" % (wa, ha, wb, hb)
    far, total, where = 0, 0, None
    for y in range(ha):
        la, lb = ra[y], rb[y]
        if la == lb:
            continue
        for x in range(wa):
            worst = 0
            for k in range(3):
                d = abs(la[x * ca + k] - lb[x * cb + k])
                total += d
                worst = max(worst, d)
            if worst > FAR and not near_neighbour(ra, ca, rb, cb, wa, ha, x, y):
                far += 1
                if where is None:
                    where = "pixel (%d, %d) from the top-left" % (x, y)
    return far / (wa * ha), total / (wa * ha * 3), where


def run(flick, script, out, extra):
    out.mkdir(parents=True, exist_ok=True)
    last = max(int(l.split()[0]) for l in script.read_text().splitlines() if re.match(r"\d+ ", l))
    args = [flick, "--headless", "--seed", "1", "--period", "20", "--mute", "--frames", str(last + 1),
            "--script", str(script)] + extra
    result = subprocess.run(args, cwd=out, capture_output=True, text=True)
    if result.returncode != 0:
        print("%s exited with %d:\n%s" % (" ".join(args), result.returncode, result.stderr))
        sys.exit(1)


def main():
    flick, script, work = sys.argv[1], pathlib.Path(sys.argv[2]).resolve(), pathlib.Path(sys.argv[3])
    cached, plain = work / "cached", work / "plain"
    run(flick, script, cached, [])
    run(flick, script, plain, ["--plain-drawing"])
    shots = re.findall(r"^\d+ screenshot (\S+)", script.read_text(), re.M)
    failed = False
    for name in shots:
        share, mean, where = compare(read_png(cached / name), read_png(plain / name))
        print("%s: %.3f %% of the pixels far apart, mean difference %.3f%s" %
              (name, 100 * share, mean, ", first at " + where if where else ""))
        if share > MAX_FAR_SHARE or mean > MAX_MEAN:
            print("  %s and %s differ more than allowed" % (cached / name, plain / name))
            failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
