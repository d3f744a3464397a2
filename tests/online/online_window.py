#!/usr/bin/env python3
"""Two flick programs in real windows on one virtual X display (Xvfb) find each other through the start
menu's Play online page, driven with xdotool as two players would, through a real nats-server (the Debian
package) started on a free loopback port:

  1. Quick match: the first player searches ("Searching… 0:0N" counts up), the second one searches too,
     and both reach the connected match, each with the other's name.
  2. Play a friend: the first player makes a code (shown large, copied to the clipboard), the second
     types it as Friend's code and joins; both reach the connected match.
  3. The command line: windows started with --online open at once on the search page (--friend new
     shows its code, --friend CODE joins it), and one whose server does not answer says so there.

Screenshots of the search screen, the code screen and both matches are kept in SHOTS. Progress is read
from each program's trace (a dump every few frames).

usage: online_window.py FLICK WORKDIR SHOTS      (exit 77: skipped, with the reason)"""
import json
import os
import shutil
import subprocess
import sys
import time

# The scripts imported from the source tree leave it as it is (no bytecode cache).
sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
sys.path.insert(0, HERE)
import check_online  # noqa: E402  the nats-server of the test
from window_flow import Failure, start_xvfb  # noqa: E402  the virtual display

SIZE = (800, 450)


class Player:
    """One flick window with its own settings, data and trace."""

    def __init__(self, display, work, name, servers, place, args=(), at_menu=True):
        self.display, self.name = display, name
        home = os.path.join(work, name)
        os.makedirs(os.path.join(home, "config", "flick"))
        with open(os.path.join(home, "config", "flick", "settings.json"), "w") as f:
            json.dump({"howToPlaySeen": True, "names": [name, ""], "online": {"servers": servers}}, f)
        self.env = dict(os.environ, DISPLAY=display.name, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                        SDL_AUDIODRIVER="dummy")
        self.env.pop("SDL_VIDEODRIVER", None)
        self.trace = os.path.join(home, "trace.jsonl")
        self.err = open(os.path.join(home, "stderr.txt"), "w")
        self.process = subprocess.Popen([FLICK, "--size", "%dx%d" % SIZE, "--seed", "3", "--period", "30",
                                         "--trace", self.trace, "--dump-every", "5", *args], env=self.env,
                                        stdout=self.err, stderr=self.err)
        self.window = None
        started = time.time()
        deadline = time.time() + 30
        while not self.window and time.time() < deadline:
            run = display.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid), check=False)
            self.window = run.split()[0] if run.split() else None
            if self.process.poll() is not None:
                raise Failure("%s ended at once (%s)" % (name, self.process.returncode))
            time.sleep(0.2)
        if not self.window:
            raise Failure("%s: no window within 30 s" % name)
        self.opened = time.time() - started
        display.xdotool("windowmove", self.window, str(place[0]), str(place[1]))
        if at_menu:
            self.wait("the main menu", lambda d: page(d) == "main")

    def lines(self):
        try:
            with open(self.trace) as f:
                return [json.loads(line) for line in f if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def last_dump(self):
        dumps = [line["dump"] for line in self.lines() if "dump" in line]
        return dumps[-1] if dumps else {}

    def wait(self, what, test, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.process.poll() is not None:
                raise Failure("%s ended (%s) while waiting for %s" % (self.name, self.process.returncode, what))
            dump = self.last_dump()
            if dump and test(dump):
                return dump
            time.sleep(0.1)
        raise Failure("%s: timed out waiting for %s; last dump %s" % (self.name, what,
                                                                      json.dumps(self.last_dump())[:1500]))

    def key(self, *names):
        for name in names:
            self.display.xdotool("key", "--window", self.window, name)
            time.sleep(0.15)

    def type(self, text):
        self.display.xdotool("type", "--window", self.window, "--delay", "80", text)
        time.sleep(0.2)

    def choose(self, row):
        """Selects `row` on the page shown with the arrow keys and activates it."""
        for _ in range(14):
            if self.last_dump().get("menu", {}).get("selected") == row:
                self.key("Return")
                return
            self.key("Down")
            time.sleep(0.25)
        raise Failure("%s: the row %s could not be selected: %s" % (self.name, row, self.last_dump().get("menu")))

    def open_online(self, row):
        """Opens the Play online page from the main menu and chooses `row` on it."""
        self.choose("online")
        self.wait("the online page", lambda d: page(d) == "online")
        self.choose(row)

    def snap(self, name):
        time.sleep(0.4)
        out = self.display.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in out.split())
        box = (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))
        path = os.path.join(SHOTS, name + ".png")
        self.display.screen.save(path, box)
        return path

    def in_match(self):
        return self.wait("the connected match", lambda d: d.get("scene") == "QuickGameLayer" and
                         any(line.get("link") == "up" for line in self.lines()), timeout=40)

    def names(self):
        record = [line for line in self.lines() if line.get("call") == "loadGameProperties"][-1]
        return record["firstPlayerName"], record["secondPlayerName"], record["isServer"]

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Display:
    def __init__(self, work):
        self.xvfb, self.name, self.screen = start_xvfb(os.path.join(work, "fb"))

    def xdotool(self, *args, check=True):
        run = subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=self.name), capture_output=True,
                             text=True, timeout=30)
        if check and run.returncode != 0:
            raise Failure("xdotool %s: %s" % (" ".join(args), run.stderr.strip()))
        return run.stdout

    def clipboard(self):
        """The text on the display's clipboard, read as any other program there reads it."""
        run = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=dict(os.environ, DISPLAY=self.name),
                             capture_output=True, text=True, timeout=10)
        if run.returncode != 0:
            raise Failure("xclip could not read the clipboard: %s" % run.stderr.strip())
        return run.stdout

    def stop(self):
        self.xvfb.kill()
        self.xvfb.wait()


def page(dump):
    return dump.get("menu", {}).get("page")


def online(dump):
    return dump.get("menu", {}).get("online", {})


def both_in_match(ana, rui, shots):
    """Waits until both windows play the connected match and keeps a screenshot of each."""
    for player in (ana, rui):
        player.in_match()
    time.sleep(1.5)
    ana.snap(shots + "-ana")
    rui.snap(shots + "-rui")


def quick_match(display, work, servers):
    ana = Player(display, work, "Ana", servers, (0, 0))
    rui = Player(display, work, "Rui", servers, (960, 0))
    try:
        ana.open_online("quick")
        dump = ana.wait("the search counting up", lambda d: page(d) == "online-wait" and online(d).get("phase") ==
                        "searching" and online(d).get("seconds", 0) >= 2)
        if not any(line.startswith("Searching… 0:0") for line in dump["menu"]["lines"]):
            raise Failure("the search screen shows no clock: %s" % dump["menu"]["lines"])
        ana.snap("quick-search")
        rui.open_online("quick")
        both_in_match(ana, rui, "quick-match")
        names = {p.name: p.names() for p in (ana, rui)}
        if names["Ana"][2] == names["Rui"][2]:
            raise Failure("both sides serve the match, or neither: %s" % names)
        for player in (ana, rui):
            if set(names[player.name][:2]) != {"Ana", "Rui"}:
                raise Failure("%s does not know both names: %s" % (player.name, names[player.name]))
        print("quick match through the menus: %s" % names)
    finally:
        ana.stop()
        rui.stop()


def friend_match(display, work, servers):
    ana = Player(display, work, "Ana2", servers, (0, 0))
    rui = Player(display, work, "Rui2", servers, (960, 0))
    try:
        ana.open_online("newcode")
        dump = ana.wait("the code", lambda d: page(d) == "online-wait" and online(d).get("phase") == "code" and
                        len(online(d).get("code", "")) == 6)
        code = online(dump)["code"]
        ana.choose("copy")
        copied = ana.wait("the code copied", lambda d: any(r["id"] == "copy" and r["value"] for r in
                                                           d["menu"].get("rows", [])))
        if [r["value"] for r in copied["menu"]["rows"] if r["id"] == "copy"] != ["copied"]:
            raise Failure("the code was not copied: %s" % copied["menu"]["rows"])
        on_clipboard = display.clipboard()
        if on_clipboard != code:
            raise Failure("the clipboard holds %r, not the code %s" % (on_clipboard, code))
        ana.snap("friend-code")
        rui.open_online("code")
        rui.wait("typing the code", lambda d: d["menu"].get("editing"))
        rui.type(code[:3].lower() + " " + code[3:])
        rui.key("Return")
        rui.wait("the code typed", lambda d: any(r["id"] == "code" and r["value"].replace(" ", "").upper() == code
                                                 for r in d["menu"]["rows"]) and not d["menu"].get("editing"))
        rui.snap("friend-typed")
        rui.choose("joincode")
        both_in_match(ana, rui, "friend-match")
        for player in (ana, rui):
            if set(player.names()[:2]) != {"Ana2", "Rui2"}:
                raise Failure("%s does not know both names: %s" % (player.name, player.names()))
        print("friend code %s through the menus: both in the match" % code)
    finally:
        ana.stop()
        rui.stop()


def command_line(display, work, servers):
    """Windows started with --online open at once on the search (the lobby waits off the frame loop);
    one with --friend new shows its code, the other joins it with --friend CODE. A server that does not
    answer is said on the page, not before a window opens."""
    dead = check_online.free_port()
    lost = Player(display, work, "Nobody", servers, (0, 540), ["--online", "nats://127.0.0.1:%d" % dead],
                  at_menu=False)
    ana = Player(display, work, "Ana3", servers, (0, 0), ["--online", servers, "--friend", "new"], at_menu=False)
    rui = None
    try:
        dump = ana.wait("the code", lambda d: page(d) == "online-wait" and len(online(d).get("code", "")) == 6)
        code = online(dump)["code"]
        told = lost.wait("the unreachable server said", lambda d: page(d) == "online" and any(
            "No online server answers" in line for line in d["menu"]["lines"]), timeout=15)
        lost.snap("command-line-no-server")
        rui = Player(display, work, "Rui3", servers, (960, 0), ["--online", servers, "--friend", code],
                     at_menu=False)
        for player in (ana, rui):
            player.in_match()
        for player in (ana, rui, lost):
            if player.opened > 10:
                raise Failure("%s's window took %.1f s to open" % (player.name, player.opened))
        print("--online in a window: opened in %.1f/%.1f/%.1f s, paired by code %s; no server: %s" % (
            ana.opened, rui.opened, lost.opened, code, told["menu"]["lines"][0]))
    finally:
        for player in (ana, rui, lost):
            if player:
                player.stop()


def main():
    global FLICK, SHOTS
    FLICK, work, SHOTS = sys.argv[1], sys.argv[2], sys.argv[3]
    for tool in ("Xvfb", "xdotool", "nats-server"):
        if not shutil.which(tool):
            print("SKIP: %s is not installed" % tool)
            sys.exit(77)
    shutil.rmtree(SHOTS, ignore_errors=True)
    os.makedirs(SHOTS)
    check_online.prepare(work)
    server = check_online.Server("window")
    display = None
    try:
        display = Display(work)
        quick_match(display, work, server.url())
        friend_match(display, work, server.url())
        command_line(display, work, server.url())
    except Failure as failure:
        print("FAIL: %s" % failure)
        for name in sorted(os.listdir(work)):
            err = os.path.join(work, name, "stderr.txt")
            if os.path.exists(err) and open(err).read().strip():
                print("--- %s ---\n%s" % (name, open(err).read()[-3000:]))
        sys.exit(1)
    finally:
        if display:
            display.stop()
        check_online.stop_servers()
    print("screenshots in %s" % SHOTS)


if __name__ == "__main__":
    main()
