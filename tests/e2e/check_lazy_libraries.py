#!/usr/bin/env python3
"""SDL and its text library are loaded only when a run first needs them: a run that does not draw loads
neither (and runs where they cannot be loaded at all), a run that draws loads them and draws, and a run
that draws where SDL cannot be loaded ends at once with a message naming the library.

    check_lazy_libraries.py FLICK WORK_DIR SDL_SONAME TEXT_SONAME
"""
import os
import pathlib
import subprocess
import sys


def run(flick, work, args, env_extra):
    env = dict(os.environ)
    env.update(env_extra)
    return subprocess.run([flick] + args, cwd=work, env=env, capture_output=True, text=True, timeout=120)


def loaded(stderr, soname):
    # The dynamic loader's own account (LD_DEBUG=files) of every library it opened.
    return any(("file=%s " % soname) in line for line in stderr.splitlines())


def main():
    flick, work, sdl, text = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3], sys.argv[4]
    work.mkdir(parents=True, exist_ok=True)
    # Libraries of those names that cannot be loaded, found first by the loader.
    broken = work / "broken-libraries"
    broken.mkdir(exist_ok=True)
    for name in (sdl, text):
        (broken / name).write_bytes(b"")
    undrawn = ["--headless", "--no-draw", "--mute", "--autoplay", "--seed", "2", "--period", "5"]
    drawn = ["--headless", "--mute", "--frames", "2", "--screenshot", "shot.png"]
    failed = []

    result = run(flick, work, undrawn, {"LD_DEBUG": "files"})
    if result.returncode != 0:
        failed.append("the undrawn match exited with %d: %s" % (result.returncode, result.stderr[-2000:]))
    for name in (sdl, text):
        if loaded(result.stderr, name):
            failed.append("the undrawn match loaded %s" % name)

    result = run(flick, work, undrawn, {"LD_LIBRARY_PATH": str(broken)})
    if result.returncode != 0:
        failed.append("the undrawn match without SDL exited with %d: %s" % (result.returncode, result.stderr))

    shot = work / "shot.png"
    if shot.exists():
        shot.unlink()
    result = run(flick, work, drawn, {"LD_DEBUG": "files"})
    if result.returncode != 0 or not shot.exists():
        failed.append("the drawn run exited with %d and %s: %s" %
                      (result.returncode, "a screenshot" if shot.exists() else "no screenshot",
                       result.stderr[-2000:]))
    for name in (sdl, text):
        if not loaded(result.stderr, name):
            failed.append("the drawn run did not load %s" % name)

    result = run(flick, work, drawn, {"LD_LIBRARY_PATH": str(broken)})
    told = "the library %s cannot be loaded" % sdl
    if result.returncode != 1 or told not in result.stderr:
        failed.append("the drawn run without SDL exited with %d, saying %r (wanted 1 and %r)" %
                      (result.returncode, result.stderr.strip(), told))

    for line in failed:
        print(line)
    if failed:
        sys.exit(1)
    print("undrawn runs load neither library, drawn runs load both, a missing SDL is named")


if __name__ == "__main__":
    main()
