#!/usr/bin/env python3
"""Runs the flick program on bad input and failing surroundings and checks that each run fails loudly
or carries on as it should: the exit status, what it says on standard error, and what it wrote.

    check_faults.py FLICK ASSET_DIR WORK_DIR

Each case of the table below runs the program once in a directory of its own (under WORK_DIR/NAME),
after preparing that directory (script files, FIFOs, an asset directory with one file removed or
damaged). Exit status 0 when every case holds; otherwise each failed case is printed with the run's
output.
"""
import concurrent.futures
import os
import pathlib
import re
import shutil
import signal
import subprocess
import sys
import time

FLICK, ASSETS, WORK = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
RUN_LIMIT = 60  # seconds; a run that takes longer hangs


def write(name, text):
    def prepare(work):
        (work / name).write_bytes(text if isinstance(text, bytes) else text.encode())

    return prepare


def fifo(name):
    return lambda work: os.mkfifo(work / name)


def directory(name):
    return lambda work: (work / name).mkdir()


def assets_with(path, content=None):
    """An asset directory in `work`/assets mirroring the real one by links, with `path` missing (content
    None) or holding `content` instead."""

    def prepare(work):
        root = work / "assets"
        for source in ASSETS.rglob("*"):
            target = root / source.relative_to(ASSETS)
            if source.is_dir():
                target.mkdir(parents=True, exist_ok=True)
            else:
                target.parent.mkdir(parents=True, exist_ok=True)
                target.symlink_to(source)
        (root / path).unlink()
        if content is not None:
            (root / path).write_bytes(content)

    return prepare


def copy_picture(name):
    return lambda work: shutil.copy(ASSETS / "sprites/hud/user_default.png", work / name)


HEADLESS = ["--headless", "--frames", "3"]

# name: (prepare steps, arguments, environment changes, expected exit status, patterns on stderr in
# order, extra check or None: given the work directory and stderr, it returns what is wrong or None)
CASES = {
    # Touches far outside the window are refused when the script is read.
    "far_touch": ([write("far.script", "0 down 640 360\n1 move 1e29 1e29\n")], HEADLESS + ["--script", "far.script"],
                  {}, 1, [r"far\.script:2: 'move' needs X within \+-12800 and Y within \+-7200 points"], None),
    "far_touch_small_window": ([write("far.script", "0 up 100 -700\n")],
                               HEADLESS + ["--size", "64x64", "--script", "far.script"], {}, 1,
                               [r"far\.script:1: 'up' needs X within \+-640 and Y within \+-640"], None),
    "touch_within_ten_windows": ([write("near.script", "0 down 640 360\n1 move 12000 -7000\n2 up 12000 -7000\n")],
                                 HEADLESS + ["--script", "near.script"], {}, 0, [], None),
    # Numbers with no picture behind them, with the ranges the asset catalogue holds.
    "uniform_out_of_range": ([], HEADLESS + ["--uniforms", "1,77"], {}, 2,
                             [r"option --uniforms needs two numbers from 0 to 11, not '1,77'"], None),
    "team_below_zero": ([], HEADLESS + ["--teams", "-1,2"], {}, 2,
                        [r"option --teams needs two numbers from 0 to 11, not '-1,2'"], None),
    "theme_out_of_range": ([], HEADLESS + ["--theme", "99"], {}, 2,
                           [r"option --theme needs a whole number from 0 to 2, not '99'"], None),
    "highest_numbers_play": ([], HEADLESS + ["--teams", "11,0", "--uniforms", "0,11", "--theme", "2"], {}, 0, [],
                             None),
    # Player pictures must be readable regular files; a good one is passed on with its full path.
    "picture_fifo": ([fifo("me.png"), copy_picture("you.png")], HEADLESS + ["--pictures", "me.png,you.png"], {}, 2,
                     [r"option --pictures needs two readable picture files A,B; 'me\.png': it is not a regular file"],
                     None),
    "picture_directory": ([directory("pics"), copy_picture("me.png")], HEADLESS + ["--pictures", "me.png,pics"], {},
                          2, [r"'pics': it is a directory"], None),
    "picture_missing": ([copy_picture("me.png")], HEADLESS + ["--pictures", "me.png,nowhere.png"], {}, 2,
                        [r"'nowhere\.png': No such file or directory"], None),
    "pictures_found": ([copy_picture("me.png"), copy_picture("you.png")],
                       HEADLESS + ["--pictures", "me.png,you.png", "--trace", "trace.json"], {}, 0, [],
                       lambda work, err: None if re.search(r'"firstPlayerPicturePath":"/[^"]*/me\.png"',
                                                           (work / "trace.json").read_text())
                       else "the trace does not give the picture's full path"),
    # Writes that fail end the run with the reason.
    "trace_to_full_device": ([], HEADLESS + ["--trace", "/dev/full"], {}, 1,
                             [r"cannot write the trace to /dev/full: No space left on device"], None),
    "screenshot_to_full_device": ([], HEADLESS + ["--screenshot", "/dev/full"], {}, 1,
                                  [r"cannot write the screenshot to /dev/full: No space left on device"], None),
    "script_screenshot_to_full_device": ([write("shot.script", "1 screenshot /dev/full\n")],
                                         HEADLESS + ["--script", "shot.script"], {}, 1,
                                         [r"cannot write the screenshot to /dev/full: No space left"], None),
    # Scripts must be regular files.
    "script_directory": ([directory("scripts")], HEADLESS + ["--script", "scripts"], {}, 1,
                         [r"cannot read script file 'scripts': it is a directory"], None),
    "script_fifo": ([fifo("input.script")], HEADLESS + ["--script", "input.script"], {}, 1,
                    [r"cannot read script file 'input\.script': it is not a regular file"], None),
    # Raw bytes of a bad line are shown escaped, and a long one cut.
    "script_line_escaped": ([write("bad.script", b"0 \x1b[2Jjump\x01\xff 1\n")], HEADLESS + ["--script", "bad.script"],
                            {}, 1, [r"bad\.script:1: unknown event '\\x1B\[2Jjump\\x01\\xFF'"], None),
    "script_line_cut": ([write("long.script", "0 key " + "é" * 200 + "\n")], HEADLESS + ["--script", "long.script"],
                        {}, 1, [r"'key' needs back, backspace, enter, up, down, left, right, home, end, delete, pageup, pagedown, space, tab or k \(then down or up to hold it\), not '(é){60}'\.\.\.\n"], None),
    # An asset directory that is a file is named as such; a drill needs the training mode.
    "assets_file": ([write("assets", "a file")], HEADLESS + ["--assets", "assets"], {}, 1,
                    [r"asset directory 'assets' is not a directory"], None),
    "assets_missing": ([], HEADLESS + ["--assets", "nowhere"], {}, 1, [r"asset directory 'nowhere' does not exist"],
                       None),
    "drill_without_training": ([], HEADLESS + ["--drill", "2"], {}, 2,
                               [r"option --drill chooses a training drill and needs --mode training, not the "
                                r"default --mode pass-and-play"], None),
    "drill_in_another_mode": ([], HEADLESS + ["--mode", "pass-and-play", "--drill", "1"], {}, 2,
                              [r"needs --mode training, not --mode pass-and-play"], None),
    # Missing or damaged assets stop the program before the game starts; a missing sound only warns.
    "missing_ball": ([assets_with("sprites/pieces/balls/ball.png")], HEADLESS + ["--assets", "assets"], {}, 1,
                     [r"cannot load assets/sprites/pieces/balls/ball\.png: No such file or directory"], None),
    "missing_goalkeeper_of_the_uniform": ([assets_with("sprites/pieces/goal_keepers/gk_7.png")],
                                          HEADLESS + ["--assets", "assets", "--uniforms", "1,7"], {}, 1,
                                          [r"cannot load assets/sprites/pieces/goal_keepers/gk_7\.png: No such file"],
                                          None),
    "other_goalkeeper_missing": ([assets_with("sprites/pieces/goal_keepers/gk_7.png")],
                                 HEADLESS + ["--assets", "assets"], {}, 0, [], None),
    "damaged_hud_font": ([assets_with("fonts/EDOSZ.ttf", b"not a font")], HEADLESS + ["--assets", "assets"], {}, 1,
                         [r"cannot load assets/fonts/EDOSZ\.ttf: not a font that can be opened"], None),
    "damaged_background": ([assets_with("sprites/field/backgrounds/bg_1.png", b"\x89PNG broken")],
                           HEADLESS + ["--assets", "assets", "--theme", "1"], {}, 1,
                           [r"cannot load assets/sprites/field/backgrounds/bg_1\.png: not a picture"], None),
    "missing_sound": ([assets_with("sounds/apito.mp3")], ["--headless", "--frames", "120", "--assets", "assets"], {},
                      0, [r"warning: cannot load assets/sounds/apito\.mp3: No such file or directory"],
                      lambda work, err: None if err.count("apito.mp3") == 1 else "not warned exactly once"),
    # Without a display the window cannot open: the program says so at once.
    "no_display": ([], [], {"DISPLAY": None, "WAYLAND_DISPLAY": None, "SDL_VIDEODRIVER": None}, 1,
                   [r"no display available \(set DISPLAY or use --headless\)"], None),
}

# Runs stopped by a signal once they are under way: name -> (signal, expected exit status).
SIGNAL_CASES = {"sigterm": (signal.SIGTERM, 143), "sigint": (signal.SIGINT, 130)}


def environment(changes):
    env = dict(os.environ)
    for key, value in changes.items():
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    return env


def fresh(name):
    work = WORK / name
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return work


def run_case(name):
    prepare, args, env, status, patterns, check = CASES[name]
    work = fresh(name)
    for step in prepare:
        step(work)
    try:
        run = subprocess.run([FLICK] + args, cwd=work, env=environment(env), capture_output=True, timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        return [f"{name}: still running after {RUN_LIMIT} s"]
    err = run.stderr.decode(errors="replace")
    faults = []
    if run.returncode != status:
        faults.append(f"exit status {run.returncode}, expected {status}")
    rest = err
    for pattern in patterns:
        found = re.search(pattern, rest)
        if not found:
            faults.append(f"not found (in order) on stderr: {pattern}")
            break
        rest = rest[found.end():]
    problem = check(work, err) if check and run.returncode == status else None
    if problem:
        faults.append(problem)
    return [f"{name}: {f}\n--- stderr ---\n{err}" for f in faults]


def run_signal_case(name):
    sig, status = SIGNAL_CASES[name]
    work = fresh(name)
    trace = work / "trace.json"
    process = subprocess.Popen([FLICK, "--headless", "--frames", "10000000", "--trace", "trace.json"], cwd=work,
                               stderr=subprocess.PIPE)
    # Under way once the match has started in the trace.
    deadline = time.monotonic() + RUN_LIMIT
    while time.monotonic() < deadline and process.poll() is None:
        if trace.exists() and '"scene":"PassAndPlayLayer"' in trace.read_text():
            break
        time.sleep(0.05)
    process.send_signal(sig)
    try:
        _, err = process.communicate(timeout=RUN_LIMIT)
    except subprocess.TimeoutExpired:
        process.kill()
        return [f"{name}: the run went on after the signal"]
    err = err.decode(errors="replace")
    faults = []
    if process.returncode != status:
        faults.append(f"exit status {process.returncode}, expected {status}")
    signame = "SIGTERM" if sig == signal.SIGTERM else "SIGINT"
    if not re.search(rf"stopped by {signame} at frame \d+", err):
        faults.append("no report of the stop on stderr")
    text = trace.read_text() if trace.exists() else ""
    if not text.endswith("\n") or '"scene":"PassAndPlayLayer"' not in text:
        faults.append("the trace is not complete up to the stop")
    return [f"{name}: {f}\n--- stderr ---\n{err}" for f in faults]


def main():
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = [pool.submit(run_case, name) for name in CASES]
        jobs += [pool.submit(run_signal_case, name) for name in SIGNAL_CASES]
        for job in jobs:
            failures += job.result()
    for failure in failures:
        print("FAILED", failure)
    print(f"{len(CASES) + len(SIGNAL_CASES)} runs, {len(failures)} faults")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
