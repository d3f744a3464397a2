#!/usr/bin/env python3
"""Replays one scripted training drill (or autoplays one) with the flick program and checks its trace.

    check_drills.py FLICK DRILLS_DIR WORK_DIR NAME
    check_drills.py FLICK DRILLS_DIR WORK_DIR autoplay DRILL home|away [SEED [twice]]

A scripted case runs DRILLS_DIR/NAME.script with the options on its first line ("# flick: ...") and
checks the run against DRILLS_DIR/expected.json: the result the host was given, the medal reported and
kept in the achievements file, the five slots, and the rules the case is about (the time of a time
medal, the ball in a goal mouth ending drill two, the kick button of drill five, mirroring). An autoplay
case checks that the autoplayer ends the drill: a result, then quit from the result screen; with
"twice" it plays the drill again with the same seed and expects the same trace, byte for byte.
"""
import json
import math
import os
import pathlib
import shlex
import subprocess
import sys

CENTRE = (640.0, 306.0)
CIRCLE_RADIUS = 85.3  # 0.1 of the play area's width at 1280x720, points


def fail(message):
    print("FAILED:", message)
    sys.exit(1)


def expect(condition, message):
    if not condition:
        fail(message)


def run(flick, options, work):
    work.mkdir(parents=True, exist_ok=True)
    trace = work / "trace.jsonl"
    env = dict(os.environ, XDG_DATA_HOME=str(work / "data"), SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="dummy")
    data = work / "data" / "flick" / "achievements.json"
    if data.exists():
        data.unlink()
    done = subprocess.run([flick, "--headless", "--no-draw", "--trace", str(trace), "--dump-every", "2"] + options,
                          capture_output=True, text=True, env=env, timeout=300)
    expect(done.returncode == 0, "flick exited with %d: %s" % (done.returncode, done.stderr))
    lines = [json.loads(l) for l in trace.read_text().splitlines()]
    return lines, data


def calls(lines, name):
    return [l for l in lines if l.get("call") == name]


def drills(lines):
    return [(l["frame"], l["dump"]["training"]) for l in lines if "dump" in l and "training" in l["dump"]]


def check_common(lines, data, drill, away):
    results = calls(lines, "showResult")
    expect(len(results) == 1, "one showResult, not %d" % len(results))
    expect(results[0]["value"] == 0, "showResult's value is 0")
    shown = [l for l in lines if l.get("host") == "screen" and l.get("screen") == "result"]
    expect(shown and shown[0]["frame"] == results[0]["frame"], "the result screen follows showResult")
    states = drills(lines)
    expect(states, "no drill in the dumps")
    expect(all(t["drill"] == drill for _, t in states), "every dump names drill %d" % drill)
    expect(all(t["isHome"] == (not away) for _, t in states), "isHome is %s" % (not away))
    after = [t for f, t in states if f > results[0]["frame"]]
    expect(all(t["phase"] == "finished" for t in after), "the drill stays finished after its result")
    return results[0], states


def scripted(flick, drills_dir, work, name):
    expected = json.loads((drills_dir / "expected.json").read_text())[name]
    script = drills_dir / (name + ".script")
    header = script.read_text().splitlines()[0]
    expect(header.startswith("# flick: "), "the script names its options on its first line")
    options = shlex.split(header[len("# flick: "):]) + ["--script", str(script)]
    drill = int(options[options.index("--drill") + 1])
    away = "--away" in options
    lines, data = run(flick, options, work)
    result, states = check_common(lines, data, drill, away)
    won = expected["result"] == "won"
    expect(result["result"] == won, "the drill was %s, not %s" % ("won" if result["result"] else "lost", expected["result"]))
    medals = calls(lines, "achievementsPersistency")
    if won:
        expect(len(medals) == 1, "one medal reported, not %d" % len(medals))
        expect(medals[0]["medal"] == expected["medal"], "medal %d, not %d" % (medals[0]["medal"], expected["medal"]))
        expect(medals[0]["trainingId"] == drill and medals[0]["theme"] == 0, "medal for drill %d, theme 0" % drill)
        expect(medals[0]["frame"] == result["frame"], "the medal is reported with the result")
        stored = json.loads(data.read_text())
        expect(stored["medals"] == [{"drill": drill, "theme": 0, "medal": expected["medal"]}],
               "the achievements file holds the medal: %r" % stored)
        # flick --achievements lists it as the menu names it (drill and field counted from one).
        env = dict(os.environ, XDG_DATA_HOME=str(work / "data"), XDG_CONFIG_HOME=str(work / "config"),
                   LC_ALL="C.UTF-8")
        listed = subprocess.run([flick, "--achievements"], capture_output=True, text=True, env=env, timeout=30)
        names = {1: "bronze", 2: "silver", 3: "gold"}
        head, tail = "DRILL %d: " % (drill + 1), "  Field 1  %s" % names[expected["medal"]]
        expect(listed.returncode == 0 and any(l.startswith(head) and l.endswith(tail) for l in listed.stdout.splitlines()),
               "flick --achievements lists %r...%r: %r" % (head, tail, listed.stdout))
    else:
        expect(not medals, "no medal for a lost drill")
        expect(not data.exists(), "no achievements file for a lost drill")
    final = states[-1][1]
    expect(final["slots"] == expected["slots"], "slots %r, not %r" % (final["slots"], expected["slots"]))

    at_result = [t for f, t in states if f <= result["frame"]][-1]
    if drill in (0, 1) and won:
        # The time medals: 10 s or less gold, up to 20 s silver, more bronze.
        seconds = at_result["clockSeconds"]
        band = 3 if seconds <= 10 else 2 if seconds <= 20 else 1
        expect(band == expected["medal"], "a win at %d s earns medal %d" % (seconds, band))
    if drill in (2, 4) and won:
        goals = sum(1 for s in final["slots"] if s == "success")
        expect({5: 3, 4: 2}.get(goals, 1) == expected["medal"], "%d goals earn medal %d" % (goals, expected["medal"]))
    if drill == 3:
        conceded = sum(1 for s in final["slots"] if s == "failure")
        expect(won == (conceded <= 2), "%d goals conceded and %s" % (conceded, expected["result"]))
    if name.startswith("drill2_goal_mouth"):
        # The ball rests in a goal mouth: the drill ends at once, before its fifth flick.
        ball = at_result["ball"]
        expect(ball["x"] < 213 or ball["x"] > 1067, "the ball rests in a goal mouth: x %.1f" % ball["x"])
        expect(at_result["attempts"] < 5, "ended before the fifth flick")
    if drill == 4:
        # The kick button appears only when the whole ball rests inside the centre circle.
        shown = 0
        previous = None
        for f, t in states:
            if t.get("kickButtonVisible"):
                shown += 1
                ball = t["ball"]
                d = math.hypot(ball["x"] - CENTRE[0], ball["y"] - CENTRE[1])
                if previous is not None and not previous.get("kickButtonVisible"):
                    expect(not ball["moving"], "kick button at frame %d with the ball moving" % f)
                    expect(d <= CIRCLE_RADIUS - 12.0, "kick button at frame %d with the ball %.1f from the centre" % (f, d))
            previous = t
        expect(shown > 0, "the kick button never appeared")
    if away:
        # Mirrored: the drill's play happens on the left; the first dump's piece starts on the right half
        # in drills one, two and five, and the keeper stands in the left half in drills three to five.
        first = states[0][1]
        if drill in (0, 1, 4):
            expect(first["piece"]["x"] > CENTRE[0], "the piece starts on the right when away")
        if drill in (2, 3, 4):
            expect(first["keeper"]["x"] < CENTRE[0], "the keeper defends the left goal when away")
    print("ok", name)


def autoplay(flick, work, drill, away, seed, twice):
    options = ["--mode", "training", "--drill", str(drill), "--autoplay", "--seed", str(seed)] + (["--away"] if away else [])
    lines, data = run(flick, options, work)
    if twice:
        first = (work / "trace.jsonl").read_bytes()
        run(flick, options, work)
        expect((work / "trace.jsonl").read_bytes() == first, "the same seed replays a different trace")
    result, _ = check_common(lines, data, drill, away)
    presses = [l for l in lines if l.get("host") == "button" and l["frame"] > result["frame"]]
    expect(presses and presses[0]["button"] == "quit", "quit pressed on the result screen")
    expect(any(l.get("host") == "message" and l.get("code") == 120 for l in lines), "the host popped the scene")
    print("ok autoplay", drill, "away" if away else "home", "seed", seed)


def main():
    flick, drills_dir, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    if sys.argv[4] == "autoplay":
        drill = int(sys.argv[5])
        away = len(sys.argv) > 6 and sys.argv[6] == "away"
        seed = int(sys.argv[7]) if len(sys.argv) > 7 else 3
        twice = len(sys.argv) > 8 and sys.argv[8] == "twice"
        autoplay(flick, work / ("autoplay%d%s_%d" % (drill, "_away" if away else "", seed)), drill, away, seed, twice)
    else:
        scripted(flick, drills_dir, work / sys.argv[4], sys.argv[4])


if __name__ == "__main__":
    main()
