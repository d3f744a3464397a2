#!/usr/bin/env python3
"""Watches a replay in the real flick window on a virtual X display (Xvfb), as a player would with
xdotool: a recorded pass-and-play match (with goals) is opened with --replay; the progress bar marks its
goals; Up plays it at x4 (the replay's frames run about four times as fast as the window's); Left
jumps 10 s back (played again undrawn from the start, the bodies' checksums still those recorded); Space
pauses (the frame stands still); Escape leaves. Then the start menu's Replays page lists the replays
kept in the data directory (date, mode, names, score, length); Enter plays the chosen one, Up makes it
x4, and Escape comes back to the list. With more replays than a page holds, Page Down, the wheel, Left and
a click on Older turn the pages, and the oldest (on the last page) plays and leads back to its row. Screenshots of each step stay in WORKDIR/*/screens.

usage: replay_window.py FLICK WORKDIR"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_flow  # noqa: E402  (the Xvfb session and its screenshots)

Failure = window_flow.Failure
KEPT = 12  # replays kept for the menu's page: more than one page of them


class ReplaySession(window_flow.Session):
    def __init__(self, flick, work, replay, kept=None):
        super().__init__(flick, work)
        self.replay = replay
        if kept:
            # The replays the menu lists, as a game played earlier would have kept them.
            folder = os.path.join(self.env["XDG_DATA_HOME"], "flick", "replays")
            os.makedirs(folder)
            for name, path in kept:
                shutil.copy(path, os.path.join(folder, name))

    def start(self):
        # Xvfb as the window flow starts it, then the program on the replay (or the menu).
        real_popen = subprocess.Popen

        def popen(args, **kwargs):
            if args and args[0] == self.flick:
                args = [self.flick, "--trace", self.trace_path, "--dump-every", "5"]
                if self.replay:
                    args += ["--replay", self.replay]
            return real_popen(args, **kwargs)

        subprocess.Popen = popen
        try:
            super().start()
        finally:
            subprocess.Popen = real_popen


def last_dump_with_frame(session):
    """(the window's frame, the dump) of the last dump written."""
    entries = [entry for entry in session.lines() if "dump" in entry]
    return entries[-1]["frame"], entries[-1]["dump"]


def player(dump):
    return dump.get("replayPlayer", {})


def check_layout(dump, size):
    """The bar and its line end left of the bottom-right corner where a match keeps its kick button (a
    quarter of the screen high and as wide)."""
    width, height = size
    corner = width - 0.25 * height
    bar = player(dump)["bar"]
    if bar[1] > corner or player(dump)["lineRight"] > corner + 1 or bar[1] - bar[0] < 0.2 * width:
        raise Failure("at %dx%d the bar (%s) or its line (ending at %.0f) reaches under the kick button (from x %.0f)"
                      % (width, height, bar, player(dump)["lineRight"], corner))


def run(session, replay_frames):
    session.start()
    first = session.wait("the replay playing with its goals marked",
                         lambda d: player(d).get("goals") and player(d)["frame"] > 30)
    check_layout(first, (1280, 720))
    if len(player(first)["goals"]) < 1:
        raise Failure("no goal marked on the progress bar: %s" % player(first))
    session.snap("x1")
    # x4: Up once (x1 -> x4). The replay runs four of its frames in each of the window's (the trace's
    # frame numbers count the window's frames, whatever the load of the machine).
    session.key("Up")
    session.wait_fresh("speed x4", lambda d: player(d).get("speed") == "x4")
    start = last_dump_with_frame(session)
    time.sleep(1.5)
    session.wait_fresh("frames at x4", lambda d: True)
    later = last_dump_with_frame(session)
    window_frames = later[0] - start[0]
    ran = player(later[1])["frame"] - player(start[1])["frame"]
    if window_frames <= 0 or ran != 4 * window_frames:
        raise Failure("at x4 the replay ran %d frames in %d of the window's" % (ran, window_frames))
    session.snap("x4")
    # Space: paused, the frame stands.
    session.key("space")
    paused = session.wait_fresh("paused", lambda d: player(d).get("paused"))
    time.sleep(0.5)
    still = session.wait_fresh("still paused", lambda d: True)
    if player(still)["frame"] != player(paused)["frame"]:
        raise Failure("the paused replay moved from frame %d to %d" % (player(paused)["frame"], player(still)["frame"]))
    session.snap("paused")
    # Left: 10 s back, played again from the start.
    before = player(still)["frame"]
    session.key("Left")
    back = session.wait_fresh("10 s back", lambda d: player(d)["frame"] <= before - 290)
    if player(back)["frame"] != max(0, before - 300):
        raise Failure("10 s back from frame %d landed on %d" % (before, player(back)["frame"]))
    session.snap("jumped_back")
    session.key("space")
    session.wait_fresh("playing again", lambda d: not player(d).get("paused") and player(d)["frame"] > before)
    done = session.wait("the replay's end", lambda d: player(d)["frame"] >= replay_frames, timeout=60)
    if player(done).get("differs"):
        raise Failure("after the jump the replay differs: %s" % player(done)["differs"])
    session.snap("end")
    session.key("Escape")
    session.expect_clean_exit("Escape")


def menu(session):
    session.start()

    def page(d):
        return d.get("menu", {})

    # The first start shows how to play; its Back leads to the main menu.
    first = session.wait("the menu", lambda d: page(d).get("page") in ("how-to-play", "main"))
    if page(first)["page"] == "how-to-play":
        session.key("Return")
        session.wait_fresh("the main menu", lambda d: page(d).get("page") == "main")
    for _ in range(12):
        if session.wait_fresh("a row", lambda d: page(d).get("page") == "main")["menu"]["selected"] == "replays":
            break
        session.key("Down")
    session.key("Return")
    listed = session.wait_fresh("the Replays page", lambda d: page(d).get("page") == "replays")
    rows = [row for row in page(listed)["rows"] if row["id"].startswith("replay-")]
    if len(rows) != 9 or "pass-and-play" not in rows[0]["label"] or "1 - 1" not in rows[0]["value"] or \
            "0:40" not in rows[0]["value"] or "Player 1 - Player 2" not in rows[0]["label"]:
        raise Failure("the Replays page does not list the newest kept replays first with their details: %s" % rows)
    nav = {row["id"]: row for row in page(listed)["rows"] if row["id"] in ("newer", "older")}
    if set(nav) != {"newer", "older"} or nav["newer"]["enabled"] or not nav["older"]["enabled"]:
        raise Failure("the first page of %d replays has no way to the older ones: %s" % (KEPT, page(listed)["rows"]))
    session.snap("replays_page_1")

    def shown(d):
        return [row["id"] for row in page(d).get("rows", []) if row["id"].startswith("replay-")]

    first_page = ["replay-%d" % i for i in range(9)]
    last_page = ["replay-%d" % i for i in range(9, KEPT)]
    # Page Down, the wheel scrolled up, a click on Older: the pages turn each way.
    session.key("Next")
    session.wait_fresh("the second page (Page Down)", lambda d: shown(d) == last_page)
    session.snap("replays_page_2")
    session.xdotool("click", "4")
    session.wait_fresh("the first page (wheel up)", lambda d: shown(d) == first_page)
    session.xdotool("click", "5")
    session.wait_fresh("the second page (wheel down)", lambda d: shown(d) == last_page)
    session.key("Left")
    back_at_first = session.wait_fresh("the first page (Left)", lambda d: shown(d) == first_page)
    older = [row for row in page(back_at_first)["rows"] if row["id"] == "older"][0]
    session.click((older["x"], older["y"]))
    second = session.wait_fresh("the second page (a click on Older)", lambda d: shown(d) == last_page)
    if page(second)["selected"] != "older" and page(second)["selected"] != "newer":
        raise Failure("after Older the selection left the page's rows to other pages: %s" % page(second)["selected"])
    # The oldest kept replay (the drill), chosen with the keys, plays.
    oldest = "replay-%d" % (KEPT - 1)
    for _ in range(6):
        if session.wait_fresh("a row", lambda d: True)["menu"]["selected"] == oldest:
            break
        session.key("Up")
    oldest_row = [row for row in page(session.last_dump())["rows"] if row["id"] == oldest][0]
    if page(session.last_dump())["selected"] != oldest or "training" not in oldest_row["label"]:
        raise Failure("the oldest replay (the drill) is not on the last page: %s" % page(session.last_dump())["rows"])
    session.key("Return")
    drill = session.wait_fresh("the oldest replay watched",
                               lambda d: player(d).get("frame", 0) > 30 and d.get("scene") == "LevelThree")
    session.snap("oldest_replay_watched")
    session.key("Escape")
    back = session.wait_fresh("back at the list", lambda d: page(d).get("page") == "replays" and not player(d))
    if shown(back) != last_page or page(back)["selected"] != oldest:
        raise Failure("leaving the oldest replay did not come back to its page and row: %s" % page(back))
    session.key("Escape")
    session.wait_fresh("the main menu", lambda d: page(d).get("page") == "main")
    session.key("Return")
    listed = session.wait_fresh("the Replays page again", lambda d: page(d).get("page") == "replays")
    if shown(listed) != first_page:
        raise Failure("the Replays page opened from the menu does not start at the newest: %s" % shown(listed))
    session.snap("replays_page")
    session.key("Return")
    session.wait_fresh("the replay watched", lambda d: player(d).get("frame", 0) > 30)
    session.key("Up")
    session.wait_fresh("x4", lambda d: player(d).get("speed") == "x4" and player(d)["frame"] > 200)
    session.snap("watched_from_menu")
    session.key("Escape")
    back = session.wait_fresh("back at the list", lambda d: page(d).get("page") == "replays" and not player(d))
    if back.get("scene") == "PassAndPlayLayer":
        raise Failure("the replayed game still runs under the list")
    session.snap("back_at_the_list")
    session.key("Escape")
    session.wait_fresh("the main menu", lambda d: page(d).get("page") == "main")
    session.stop()


def main():
    flick, work = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"{tool} is not installed (scripts/setup.sh installs it)")
            sys.exit(77)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    replay = os.path.join(work, "match.flickreplay")
    recorded = subprocess.run([flick, "--headless", "--no-draw", "--autoplay", "--seed", "1", "--period", "8",
                               "--record", replay], capture_output=True, text=True, timeout=300)
    if recorded.returncode != 0:
        sys.exit("replay window: recording failed: " + recorded.stderr)
    with open(replay) as f:
        frames = int(f.read().rstrip("\n").split("\n")[-1].split()[0]) + 1
    session = ReplaySession(flick, os.path.join(work, "window"), replay)
    try:
        run(session, frames)
        session.stop()
        older = os.path.join(work, "older.flickreplay")
        subprocess.run([flick, "--headless", "--no-draw", "--mode", "training", "--drill", "2", "--autoplay",
                        "--seed", "4", "--record", older], capture_output=True, timeout=300, check=True)
        # A replay of a 4:3 window: the bar still clears the kick button.
        narrow = os.path.join(work, "narrow.flickreplay")
        subprocess.run([flick, "--headless", "--no-draw", "--autoplay", "--seed", "2", "--period", "8", "--size",
                        "800x600", "--record", narrow], capture_output=True, timeout=300, check=True)
        session = ReplaySession(flick, os.path.join(work, "narrow"), narrow)
        session.start()
        shown = session.wait("the 4:3 replay with its kick button", lambda d: player(d).get("frame", 0) > 30 and
                             d.get("kickButtonVisible"), timeout=60)
        check_layout(shown, (800, 600))
        session.snap("kick_button_and_bar")
        session.stop()
        # More than a page: the match eleven times, the drill the oldest.
        kept = [("20261231-1015%02d-pass-and-play.flickreplay" % (59 - i), replay) for i in range(KEPT - 1)]
        session = ReplaySession(flick, os.path.join(work, "menu"), None,
                                kept + [("20261231-090000-training.flickreplay", older)])
        menu(session)
    except Failure as failure:
        session.snap("failure") if session.xvfb and session.game and session.game.poll() is None else None
        sys.exit(f"replay window: {failure}\nscreens in {session.screens}")
    finally:
        session.stop()
    print(f"replay window passed; screens in {os.path.join(work, '*', 'screens')}")


if __name__ == "__main__":
    main()
