#!/usr/bin/env python3
"""Writes the scripted drill runs that check_drills.py replays.

    make_scripts.py FLICK OUT_DIR

For every case below it plays the drill headless with a fixed seed, one flick (or button press) at a
time: after each step it replays the script so far, reads the dumps, and plans the next flick from where
the disc, the ball and the goalkeeper came to rest, until the drill ends with the outcome the case asks
for. The finished script (each step at a fixed frame) is written to OUT_DIR/NAME.script with the
options on its first line, and what the run ends with to OUT_DIR/expected.json. Run it again after a
change to the drills' physics or placement; check_drills.py then replays the scripts as they stand.
"""
import json
import math
import os
import pathlib
import subprocess
import sys
import tempfile

W, H = 1280, 720
CONFIRM = (0.13 * W, 0.23 * H)  # where drills four and five put their button
SEED = 5


def run(flick, options, lines, frames, workdir):
    script = pathlib.Path(workdir) / "plan.script"
    script.write_text("\n".join(lines) + "\n")
    env = dict(os.environ, XDG_DATA_HOME=str(pathlib.Path(workdir) / "data"), SDL_AUDIODRIVER="dummy",
               SDL_VIDEODRIVER="dummy")
    out = subprocess.run([flick, "--headless", "--no-draw", "--script", str(script), "--frames", str(frames),
                          "--dump-every", "2", "--trace", "-"] + options,
                         capture_output=True, text=True, env=env, timeout=120)
    return [json.loads(l) for l in out.stdout.splitlines() if l.startswith("{")]


def dumps(trace):
    return [(l["frame"], l["dump"]) for l in trace if "dump" in l and "training" in l["dump"]]


def result(trace):
    r = [l for l in trace if l.get("call") == "showResult"]
    return (r[0]["frame"], r[0]["result"]) if r else None


def rests(t):
    return all(not t[k]["moving"] for k in ("piece", "ball") if k in t)


def unit(dx, dy):
    d = math.hypot(dx, dy)
    return (dx / d, dy / d) if d > 1e-6 else (1.0, 0.0)


def flick(frame, at, towards, pull):
    """A flick of the disc at `at` towards `towards`: drag back `pull` points and release."""
    ux, uy = unit(towards[0] - at[0], towards[1] - at[1])
    rx, ry = at[0] - ux * pull, at[1] - uy * pull
    mx, my = (at[0] + rx) / 2, (at[1] + ry) / 2
    return ["%d down %.1f %.1f" % (frame, at[0], at[1]), "%d move %.1f %.1f" % (frame + 1, mx, my),
            "%d move %.1f %.1f" % (frame + 2, rx, ry), "%d up %.1f %.1f" % (frame + 3, rx, ry)]


def tap(frame, at):
    return ["%d down %.1f %.1f" % (frame, at[0], at[1]), "%d up %.1f %.1f" % (frame + 1, at[0], at[1])]


class Planner:
    def __init__(self, flick_path, drill, away, workdir):
        self.flick = flick_path
        self.options = ["--mode", "training", "--drill", str(drill), "--seed", str(SEED)] + (["--away"] if away else [])
        self.away = away
        self.workdir = workdir
        self.lines = []
        self.frame = 4

    def play(self, extra=600):
        return run(self.flick, self.options, self.lines, self.frame + extra, self.workdir)

    def settled(self, trace, after):
        """The first dump at or after `after` where the drill's bodies rest, or None."""
        for frame, d in dumps(trace):
            if frame >= after and rests(d["training"]):
                return frame, d
        return None

    def now(self):
        """Plays the script so far and returns (frame, dump) once everything rests after the last step."""
        trace = self.play()
        s = self.settled(trace, self.frame)
        if s is None:
            raise RuntimeError("the bodies never came to rest")
        return trace, s

    def step(self, lines, frames):
        self.lines += lines
        self.frame += frames


def aims(want, keeper_y):
    """Heights to aim a shot at: inside the goal, farthest from the keeper first; or at the walls."""
    if not want:
        return (650, -50, 600, 0, 560, 40)
    return sorted(range(120, 500, 6), key=lambda y: -abs(y - keeper_y))


def goal_mouth_x(away):
    return 120.0 if away else W - 120.0


def generate(flick_path, workdir):
    cases = {}

    def finish(name, p, medal=None, won=None):
        trace = p.play(extra=400)
        r = result(trace)
        if r is None:
            raise RuntimeError(name + ": the drill did not end")
        medals = [l["medal"] for l in trace if l.get("call") == "achievementsPersistency"]
        last = dumps(trace)[-1][1]["training"]
        cases[name] = {"options": p.options, "lines": p.lines, "frames": r[0] + 90,
                       "result": "won" if r[1] else "lost", "medal": medals[0] if medals else None,
                       "slots": last["slots"]}
        if won is not None and r[1] != won:
            raise RuntimeError("%s: ended %s" % (name, cases[name]["result"]))
        if medal is not None and cases[name]["medal"] != medal:
            raise RuntimeError("%s: medal %r, wanted %r" % (name, cases[name]["medal"], medal))
        print(name, cases[name]["result"], cases[name]["medal"], cases[name]["slots"], file=sys.stderr)

    for away in (False, True):
        side = "_away" if away else ""
        sign = -1 if away else 1
        # Drill one: the disc into the far large box, the last flick held back for the time medals.
        for medal, wait in ((3, 0), (2, 12 * 30), (1, 22 * 30)):
            p = Planner(flick_path, 0, away, workdir)
            ratio = 3.0
            for _ in range(5):
                trace, (f, d) = p.now()
                if result(trace):
                    break
                t = d["training"]
                piece = (t["piece"]["x"], t["piece"]["y"])
                target = (W - 118.0, 306.0) if not away else (118.0, 306.0)
                dist = math.hypot(target[0] - piece[0], target[1] - piece[1])
                p.frame = max(p.frame, f + 2)
                pull = min(212.0, max(60.0, dist / ratio))
                last = dist / ratio <= 212.0
                if last and wait:
                    p.frame = max(p.frame, wait)
                p.step(flick(p.frame, piece, target, pull), 4)
                trace2, (f2, d2) = p.now()
                moved = math.hypot(d2["training"]["piece"]["x"] - piece[0], d2["training"]["piece"]["y"] - piece[1])
                if moved > 1:
                    ratio = 0.5 * ratio + 0.5 * moved / pull
            finish("drill1_medal%d%s" % (medal, side), p, medal=medal, won=True)
        # ... and lost: five short flicks up and down the home half.
        p = Planner(flick_path, 0, away, workdir)
        for i in range(5):
            trace, (f, d) = p.now()
            t = d["training"]
            piece = (t["piece"]["x"], t["piece"]["y"])
            p.frame = max(p.frame, f + 2)
            p.step(flick(p.frame, piece, (piece[0], piece[1] + (120 if i % 2 == 0 else -120)), 70.0), 4)
        finish("drill1_lost%s" % side, p, won=False)

        # Drill two: the ball pushed straight into the attacked small box, as hard as it takes to stop
        # there; and lost at once: the disc goes round the ball and pushes it into the home goal.
        p = Planner(flick_path, 1, away, workdir)
        trace, (f, d) = p.now()
        t = d["training"]
        piece, ball = (t["piece"]["x"], t["piece"]["y"]), (t["ball"]["x"], t["ball"]["y"])
        p.frame = f + 2
        pull = None
        for trial in [float(x) for x in range(60, 213, 8)]:
            q = Planner(flick_path, 1, away, workdir)
            q.frame = p.frame
            q.step(flick(q.frame, piece, ball, trial), 4)
            r = result(q.play())
            if r and r[1]:
                pull = trial
                break
        if pull is None:
            raise RuntimeError("drill two: no straight push stops the ball in the box")
        p.step(flick(p.frame, piece, ball, pull), 4)
        finish("drill2_won%s" % side, p, won=True, medal=3)

        p = Planner(flick_path, 1, away, workdir)
        trace, (f, d) = p.now()
        ball0 = (d["training"]["ball"]["x"], d["training"]["ball"]["y"])
        start = (d["training"]["piece"]["x"], d["training"]["piece"]["y"])
        # Round the ball: up, across above it, down behind it.
        for to in ((start[0], ball0[1] + 140), (ball0[0] + sign * 75, ball0[1] + 140), (ball0[0] + sign * 75, ball0[1])):
            trace, (f, d) = p.now()
            t = d["training"]
            piece = (t["piece"]["x"], t["piece"]["y"])
            p.frame = f + 2
            p.step(flick(p.frame, piece, to, max(60.0, math.hypot(to[0] - piece[0], to[1] - piece[1]) / 1.6)), 4)
        trace, (f, d) = p.now()
        t = d["training"]
        piece, ball = (t["piece"]["x"], t["piece"]["y"]), (t["ball"]["x"], t["ball"]["y"])
        base_lines, base_frame = list(p.lines), f + 2
        for trial in [float(x) for x in range(212, 59, -8)]:
            p.lines, p.frame = list(base_lines), base_frame
            p.step(flick(p.frame, piece, ball, trial), 4)
            r = result(p.play())
            if r and not r[1]:
                break
        else:
            raise RuntimeError("drill two: the ball never rested in the home goal")
        finish("drill2_goal_mouth%s" % side, p, won=False)

        # Drill three: five shots, each at the goal away from the keeper or at the wall beside it.
        for goals in (5, 4, 3, 1):
            p = Planner(flick_path, 2, away, workdir)
            for shot in range(5):
                want = shot < goals
                trace, (f, d) = p.now()
                base_lines, base_frame = list(p.lines), max(p.frame, f + 2)
                # After a goal the lettering runs for 3.5 s before the next shot.
                for frame, dd in dumps(trace):
                    if frame >= base_frame and dd["training"]["phase"] == "running" and rests(dd["training"]):
                        base_frame = frame + 2
                        break
                done = False
                keeper_y = [dd for fr, dd in dumps(trace) if fr >= base_frame - 2][0]["training"]["keeper"]["y"]
                for aim_y in aims(want, keeper_y):
                    t = [dd for fr, dd in dumps(trace) if fr >= base_frame - 2][0]["training"]
                    piece, ball, keeper = ((t[k]["x"], t[k]["y"]) for k in ("piece", "ball", "keeper"))
                    aim = (goal_mouth_x(away) + sign * 60, aim_y)
                    n = unit(aim[0] - ball[0], aim[1] - ball[1])
                    contact = (ball[0] - n[0] * 45, ball[1] - n[1] * 45)
                    p.lines, p.frame = list(base_lines), base_frame
                    p.step(flick(p.frame, piece, contact, 212.0), 4)
                    trace2 = p.play(extra=900)
                    after = [dd for fr, dd in dumps(trace2) if fr > p.frame and dd["training"].get("attempts", 0) == shot + 1]
                    if after and after[0]["training"]["slots"][shot] == ("success" if want else "failure"):
                        done = True
                        break
                if not done:
                    raise RuntimeError("drill three: shot %d never came out as %s" % (shot, want))
            finish("drill3_goals%d%s" % (goals, side), p, won=goals >= 3,
                   medal={5: 3, 4: 2, 3: 1}.get(goals))

        # Drill four: the keeper steered with the joystick before each confirm; saves or goals as asked.
        for conceded in (0, 3):
            p = Planner(flick_path, 3, away, workdir)
            for shot in range(5):
                want_goal = shot < conceded
                trace, (f, d) = p.now()
                base_lines = list(p.lines)
                base_frame = max(p.frame, f + 2)
                for frame, dd in dumps(trace):
                    if frame >= base_frame and dd["training"].get("waitingForConfirm") and dd["training"]["phase"] == "running":
                        base_frame = frame + 2
                        break
                keeper = [dd for fr, dd in dumps(trace) if fr >= base_frame - 2][0]["training"]["keeper"]
                stick = (W - keeper["x"], keeper["y"])  # the joystick stands at the other goal
                done = False
                for offset, hold in ((0, 0), (60, 6), (-60, 6), (60, 14), (-60, 14), (60, 24), (-60, 24), (60, 34), (-60, 34)):
                    p.lines, p.frame = list(base_lines), base_frame
                    if hold:
                        p.step(["%d down %.1f %.1f" % (p.frame, stick[0], stick[1]),
                                "%d move %.1f %.1f" % (p.frame + 1, stick[0], stick[1] + offset),
                                "%d up %.1f %.1f" % (p.frame + 1 + hold, stick[0], stick[1] + offset)], hold + 3)
                    p.step(tap(p.frame, CONFIRM), 2)
                    trace2 = p.play(extra=900)
                    after = [dd for fr, dd in dumps(trace2) if dd["training"].get("attempts", 0) == shot + 1 and rests(dd["training"]) and fr > p.frame + 30]
                    if after and after[0]["training"]["slots"][shot] == ("failure" if want_goal else "success"):
                        done = True
                        p.frame += 30
                        break
                if not done:
                    raise RuntimeError("drill four: shot %d never came out as %s" % (shot, "goal" if want_goal else "save"))
            finish("drill4_conceded%d%s" % (conceded, side), p, won=conceded <= 2, medal=3 if conceded == 0 else None)

        # Drill five: dribble into the centre circle, press kick, shoot; goals as asked.
        for goals in (3, 1):
            p = Planner(flick_path, 4, away, workdir)
            ratio = 3.0
            for rnd in range(5):
                want = rnd < goals
                for _ in range(25):
                    trace, (f, d) = p.now()
                    t = d["training"]
                    p.frame = max(p.frame, f + 2)
                    if t.get("attempts", 0) > rnd:
                        raise RuntimeError("drill five: round %d lost while dribbling" % rnd)
                    if t.get("kickButtonVisible"):
                        break
                    piece, ball = (t["piece"]["x"], t["piece"]["y"]), (t["ball"]["x"], t["ball"]["y"])
                    centre = (640.0, 306.0)
                    dist = math.hypot(centre[0] - ball[0], centre[1] - ball[1])
                    n = unit(centre[0] - ball[0], centre[1] - ball[1])
                    contact = (ball[0] - n[0] * 45, ball[1] - n[1] * 45)
                    approach = unit(contact[0] - piece[0], contact[1] - piece[1])
                    if approach[0] * n[0] + approach[1] * n[1] < 0.95:
                        behind = (ball[0] - n[0] * 90, ball[1] - n[1] * 90)
                        p.step(flick(p.frame, piece, behind, max(60.0, math.hypot(behind[0] - piece[0], behind[1] - piece[1]) / 3.0)), 4)
                        continue
                    pull = max(60.0, min(212.0, dist / ratio))
                    p.step(flick(p.frame, piece, contact, pull), 4)
                    _, (f2, d2) = p.now()
                    b2 = d2["training"]["ball"]
                    moved = math.hypot(b2["x"] - ball[0], b2["y"] - ball[1])
                    if moved > 1:
                        ratio = 0.5 * ratio + 0.5 * moved / pull
                else:
                    raise RuntimeError("drill five: the ball never rested in the circle")
                p.step(tap(p.frame, CONFIRM), 24)
                base_lines, base_frame = list(p.lines), p.frame
                done = False
                trace, (f, d) = p.now()
                keeper_y = d["training"]["keeper"]["y"]
                for aim_y in aims(want, keeper_y):
                    t = d["training"]
                    piece, ball, keeper = ((t[k]["x"], t[k]["y"]) for k in ("piece", "ball", "keeper"))
                    aim = (goal_mouth_x(away) + sign * 60, aim_y)
                    n = unit(aim[0] - ball[0], aim[1] - ball[1])
                    contact = (ball[0] - n[0] * 45, ball[1] - n[1] * 45)
                    p.lines, p.frame = list(base_lines), base_frame
                    p.step(flick(p.frame, piece, contact, 212.0), 4)
                    trace2 = p.play(extra=900)
                    after = [dd for fr, dd in dumps(trace2) if fr > p.frame and dd["training"].get("attempts", 0) == rnd + 1]
                    if after and after[0]["training"]["slots"][rnd] == ("success" if want else "failure"):
                        done = True
                        for fr, dd in dumps(trace2):
                            if fr > p.frame and dd["training"].get("attempts", 0) == rnd + 1 and dd["training"]["phase"] == "running" and not dd["training"].get("inPosition"):
                                p.frame = fr + 2
                                break
                        break
                if not done:
                    raise RuntimeError("drill five: round %d never came out as %s" % (rnd, want))
            finish("drill5_goals%d%s" % (goals, side), p, won=goals >= 3, medal=1 if goals == 3 else None)
    return cases


def main():
    flick_path, out = sys.argv[1], pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as workdir:
        cases = generate(flick_path, workdir)
    expected = {}
    for name, c in cases.items():
        header = "# flick: " + " ".join(c["options"]) + " --frames %d\n" % c["frames"]
        (out / (name + ".script")).write_text(header + "\n".join(c["lines"]) + "\n")
        expected[name] = {"result": c["result"], "medal": c["medal"], "slots": c["slots"]}
    (out / "expected.json").write_text(json.dumps(expected, indent=1, sort_keys=True) + "\n")


if __name__ == "__main__":
    main()
