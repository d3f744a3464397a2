#!/usr/bin/env python3
"""Plays the same autoplayed stretch of a match twice, drawn and with --no-draw, and checks that the
frames stepped the same: the traces (with a dump every few frames) are equal byte for byte, and the
screenshots the undrawn run draws on demand show what the drawn run's show (compared as check_drawing.py
compares cached and plain drawing: a picture drawn on demand may be drawn the plain way where the drawn
run already used a cached copy, or the other way round).

    check_no_draw.py FLICK WORK_DIR
"""
import pathlib
import subprocess
import sys

from check_drawing import MAX_FAR_SHARE, MAX_MEAN, compare, read_png

SHOTS = (1, 95, 400, 719)  # script frames with a screenshot: kick-off, early and late play, the last


def run(flick, work, name, extra):
    out = work / name
    out.mkdir(parents=True, exist_ok=True)
    script = out / "shots.script"
    script.write_text("".join("%d screenshot shot%d.png\n" % (f, f) for f in SHOTS))
    args = [flick, "--headless", "--autoplay", "--seed", "5", "--period", "20", "--mute", "--frames", "720",
            "--script", str(script), "--trace", "run.trace", "--dump-every", "10", "--screenshot", "last.png"]
    result = subprocess.run(args + extra, cwd=out, capture_output=True, text=True)
    if result.returncode != 0:
        print("%s exited with %d:\n%s" % (" ".join(args + extra), result.returncode, result.stderr))
        sys.exit(1)
    return out


def main():
    flick, work = sys.argv[1], pathlib.Path(sys.argv[2])
    drawn = run(flick, work, "drawn", [])
    undrawn = run(flick, work, "undrawn", ["--no-draw"])
    failed = []
    if (drawn / "run.trace").read_bytes() != (undrawn / "run.trace").read_bytes():
        failed.append("the traces differ: %s and %s" % (drawn / "run.trace", undrawn / "run.trace"))
    if len((drawn / "run.trace").read_text().splitlines()) < 70:
        failed.append("the drawn trace is too short to compare: %s" % (drawn / "run.trace"))
    for name in ["shot%d.png" % f for f in SHOTS] + ["last.png"]:
        a, b = drawn / name, undrawn / name
        if not a.exists() or not b.exists():
            failed.append("%s missing in one of the runs" % name)
        elif a.read_bytes() != b.read_bytes():
            share, mean, where = compare(read_png(a), read_png(b))
            if share > MAX_FAR_SHARE or mean > MAX_MEAN:
                failed.append("%s differs between the drawn and the undrawn run (%.3f %% far apart, mean %.3f, "
                              "first at %s)" % (name, 100 * share, mean, where))
    for f in failed:
        print(f)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
