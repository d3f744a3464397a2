#!/usr/bin/env python3
"""Drives the real flick window on a virtual X display (Xvfb) the way a player would, with xdotool:
start -> how to play -> menu -> settings (a name typed, the field changed) -> play -> a flick ->
the window resized to 800x600 and 1920x1080 (the picture stays whole and centred, and a drag from a disc
still flicks that disc) -> Escape -> statistics -> quit (asked first) -> menu -> a match against the
computer at level 2 played with the mouse to full time -> the menu -> training drill one, from its
description to its result with the keyboard only -> the list of drills -> a match closed from the
window's close button (asked first: kept playing once, then left) -> a second run's menu -> quit; the
games played were kept as replays, which verify. Screenshots of the display at every step, and of every prompt the game
showed, are kept in WORKDIR/screens (the closing note lists the prompts); the saved settings file is
read back at the end. Progress is read from the program's trace (a dump every few frames), never from
fixed waits alone.

usage: window_flow.py FLICK WORKDIR"""
import ctypes
import json
import re
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

LOGICAL = (1280, 720)
# The idle menu's share of a core (CPU time over wall time, so a busy machine changes it little): it draws
# nothing while nothing changes and sleeps between frames, about 1 % of a core; redrawing the same screen
# 30 times a second costs a third of one, and a loop that spins a whole core. The sanitizer builds, whose
# every frame costs several times more, get more room (FLICK_IDLE_MENU_LIMIT, set by the build).
IDLE_MENU_LIMIT = float(os.environ.get("FLICK_IDLE_MENU_LIMIT", "0.05"))
# Grey levels (of 255) the prompt's letters and their outline must each lie from the pitch around them.
MIN_PROMPT_CONTRAST = 60


class Failure(Exception):
    pass


def write_png(path, width, height, rgb_rows):
    raw = b"".join(b"\x00" + row for row in rgb_rows)

    def chunk(kind, payload):
        return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


class Screen:
    """The Xvfb framebuffer (an XWD file the server keeps up to date)."""

    def __init__(self, path):
        self.path = path

    def grab(self):
        with open(self.path, "rb") as f:
            data = f.read()
        h = struct.unpack(">25I", data[:100])
        header_size, width, height, bpl, bpp, ncolors = h[0], h[4], h[5], h[12], h[11], h[19]
        if bpp != 32:
            raise Failure(f"unexpected framebuffer of {bpp} bits per pixel")
        return width, height, bpl, data[header_size + ncolors * 12:]

    def save(self, path, box, gray=False):
        """Writes the window's rectangle (x, y, w, h) of the display as PNG (`gray`: as a colour-blind
        check sees it, by luminance alone)."""
        width, height, bpl, px = self.grab()
        x0, y0, w, h = box
        rows = []
        for y in range(y0, y0 + h):
            line = px[y * bpl + x0 * 4:y * bpl + (x0 + w) * 4]
            rgb = bytearray(w * 3)
            if gray:
                luma = bytes((r * 77 + g * 150 + b * 29) >> 8 for b, g, r in zip(line[0::4], line[1::4], line[2::4]))
                rgb[0::3] = rgb[1::3] = rgb[2::3] = luma
            else:
                rgb[0::3], rgb[1::3], rgb[2::3] = line[2::4], line[1::4], line[0::4]
            rows.append(bytes(rgb))
        write_png(path, w, h, rows)

    def lumas(self, box, rect):
        """The luminance (0-255, as the grayscale copies have it) of every pixel of `rect` (left, top,
        right, bottom, relative to the window's rectangle `box`)."""
        width, height, bpl, px = self.grab()
        x0, y0 = box[0], box[1]
        out = []
        for y in range(y0 + rect[1], y0 + rect[3]):
            line = px[y * bpl + (x0 + rect[0]) * 4:y * bpl + (x0 + rect[2]) * 4]
            out.extend((r * 77 + g * 150 + b * 29) >> 8 for b, g, r in zip(line[0::4], line[1::4], line[2::4]))
        return out

    def picture_box(self, box):
        """The part of the window that is not black bar: (left, top, right, bottom) relative to it."""
        width, height, bpl, px = self.grab()
        x0, y0, w, h = box

        def lit(x, y):
            i = (y0 + y) * bpl + (x0 + x) * 4
            return px[i] > 3 or px[i + 1] > 3 or px[i + 2] > 3

        # Bars are whole black rows or columns; scan the middle lines of the window.
        cols = [x for x in range(w) if any(lit(x, y) for y in range(h // 4, h - h // 4, max(1, h // 16)))]
        rows = [y for y in range(h) if any(lit(x, y) for x in range(w // 4, w - w // 4, max(1, w // 16)))]
        if not cols or not rows:
            return None
        return cols[0], rows[0], cols[-1] + 1, rows[-1] + 1


def start_xvfb(fbdir):
    """Starts a virtual display on a free number, its framebuffer in `fbdir`; returns the server's process, the
    display's name (":N") and its Screen. The display does not reset when its last window goes, so a program
    started right after others were killed still finds it."""
    os.makedirs(fbdir)
    read, write = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1920x1080x24", "-fbdir", fbdir,
                             "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    deadline = time.time() + 20
    while not number.endswith(b"\n") and time.time() < deadline:
        part = os.read(read, 16)
        if not part:
            break
        number += part
    os.close(read)
    if not number.strip():
        xvfb.kill()
        raise Failure("Xvfb did not start")
    return xvfb, ":" + number.decode().strip(), Screen(os.path.join(fbdir, "Xvfb_screen0"))


class Session:
    def __init__(self, flick, work):
        self.flick, self.work = flick, work
        self.screens = os.path.join(work, "screens")
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(self.screens)
        self.trace_path = os.path.join(work, "trace.jsonl")
        self.env = dict(os.environ)
        self.env.pop("SDL_VIDEODRIVER", None)
        self.env["XDG_CONFIG_HOME"] = os.path.join(work, "config")
        self.env["XDG_DATA_HOME"] = os.path.join(work, "data")
        self.env["SDL_AUDIODRIVER"] = "dummy"
        self.xvfb = self.game = None
        self.shot = 0

    # --- processes ---------------------------------------------------------------------------------
    def start(self):
        self.xvfb, self.env["DISPLAY"], self.screen = start_xvfb(os.path.join(self.work, "fb"))
        self.launch()

    def launch(self):
        """Starts flick on the display (again, after a run has ended), its trace at `trace_path`."""
        # Short periods, so that the match against the computer reaches full time soon.
        self.game = subprocess.Popen([self.flick, "--size", "1280x720", "--seed", "5", "--trace", self.trace_path,
                                      "--dump-every", "5", "--period", "20", "--frame-times"], env=self.env,
                                     stdout=subprocess.PIPE,
                                     stderr=subprocess.PIPE, text=True)
        self.window = self.xdotool("search", "--sync", "--name", "^Flick$").split()[0]
        self.xdotool("mousemove", "--window", self.window, "640", "360")

    def close_window(self):
        """What a window manager sends when the window's close button is pressed: WM_DELETE_WINDOW in a
        WM_PROTOCOLS client message (Xvfb has no window manager to send it)."""
        x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
        x11.XFlush.argtypes = x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                        ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        display = x11.XOpenDisplay(self.env["DISPLAY"].encode())
        if not display:
            raise Failure("cannot open the display to close the window")
        event = Event()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = int(self.window)
        event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
        x11.XSendEvent(display, int(self.window), 0, 0, ctypes.byref(event))
        x11.XFlush(display)
        x11.XCloseDisplay(display)

    def stop(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
        if self.xvfb:
            self.xvfb.kill()
            self.xvfb.wait()

    def xdotool(self, *args):
        run = subprocess.run(["xdotool", *args], env=self.env, capture_output=True, text=True, timeout=30)
        if run.returncode != 0:
            raise Failure(f"xdotool {' '.join(args)}: {run.stderr.strip()}")
        return run.stdout

    # --- reading the trace ----------------------------------------------------------------------------
    def expect_clean_exit(self, after):
        """The program must end by itself within 15 s, with status 0, `after` what the test did."""
        try:
            status = self.game.wait(timeout=15)
        except subprocess.TimeoutExpired:
            raise Failure("flick did not end after " + after)
        if status != 0:
            raise Failure(f"flick ended with {status} after {after}: {self.game.stderr.read()}")

    def lines(self):
        try:
            with open(self.trace_path) as f:
                return [json.loads(line) for line in f if line.endswith("\n")]
        except FileNotFoundError:
            return []

    def last_dump(self):
        dumps = [entry["dump"] for entry in self.lines() if "dump" in entry]
        return dumps[-1] if dumps else {}

    def wait(self, what, test, timeout=20):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.game.poll() is not None:
                raise Failure(f"flick ended ({self.game.returncode}) while waiting for {what}: {self.game.stderr.read()}")
            dump = self.last_dump()
            if dump and test(dump):
                return dump
            time.sleep(0.1)
        raise Failure(f"timed out waiting for {what}; last dump: {json.dumps(self.last_dump())[:1500]}")

    def wait_fresh(self, what, test, timeout=20):
        """Like wait, on a dump written after this call (the screen has caught up)."""
        seen = len([e for e in self.lines() if "dump" in e])
        return self.wait(what, lambda d: len([e for e in self.lines() if "dump" in e]) > seen + 1 and test(d), timeout)

    # --- input ----------------------------------------------------------------------------------------
    def key(self, *names):
        for name in names:
            self.xdotool("key", "--window", self.window, name)
            time.sleep(0.15)

    def hold(self, name, seconds):
        self.xdotool("keydown", "--window", self.window, name)
        time.sleep(seconds)
        self.xdotool("keyup", "--window", self.window, name)
        time.sleep(0.15)

    def prompts(self):
        return [e["prompt"] for e in self.lines() if "prompt" in e]

    def snap_prompts(self, seen):
        """A screenshot for every prompt not seen before (the prompt shows until the next one)."""
        for text in self.prompts():
            kind = prompt_kind(text)
            if text and kind not in seen:
                seen[kind] = text
                self.snap("prompt-" + kind, gray=kind == "your-move")

    def check_prompt_contrast(self, text):
        """In grayscale the prompt shown now still stands out from the pitch: its letters far lighter and
        their outline far darker than the grass around them. The band measured is the left part of the
        prompt's line (a fifth of the picture's height from its top: under the pitch's top line, left of
        its half-way line, so that without the prompt it holds grass alone); the grass lies below it."""
        box = self.geometry()
        picture = self.screen.picture_box(box)
        if not picture:
            raise Failure("no picture to measure the prompt's contrast on")
        left, top, right, bottom = picture
        w, h = right - left, bottom - top
        band = self.screen.lumas(box, (left + int(0.3 * w), top + int(0.19 * h), left + int(0.46 * w),
                                       top + int(0.215 * h)))
        grass = sorted(self.screen.lumas(box, (left + int(0.3 * w), top + int(0.30 * h), left + int(0.46 * w),
                                               top + int(0.33 * h))))
        pitch = grass[len(grass) // 2]
        lightest, darkest = max(band), min(band)
        print(f"prompt contrast in grayscale: letters {lightest}, outline {darkest}, pitch {pitch} ({text})")
        if lightest - pitch < MIN_PROMPT_CONTRAST or pitch - darkest < MIN_PROMPT_CONTRAST:
            raise Failure(f"the prompt '{text}' hardly stands out from the pitch in grayscale: letters "
                          f"{lightest}, outline {darkest}, pitch {pitch} (at least {MIN_PROMPT_CONTRAST} apart)")

    def select_row(self, row):
        """Moves the menu's selection to `row` with the arrow keys."""
        for _ in range(12):
            if self.last_dump().get("menu", {}).get("selected") == row:
                return
            self.key("Down")
            time.sleep(0.2)
        raise Failure(f"the menu row {row} could not be selected: {self.last_dump().get('menu')}")

    def type(self, text):
        self.xdotool("type", "--window", self.window, "--delay", "60", text)
        time.sleep(0.2)

    def geometry(self):
        out = self.xdotool("getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=") for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def to_window(self, point):
        """A game point (y up) as window coordinates, through the letterbox of the window's size."""
        _, _, w, h = self.geometry()
        scale = min(w / LOGICAL[0], h / LOGICAL[1])
        left, top = round((w - LOGICAL[0] * scale) / 2), round((h - LOGICAL[1] * scale) / 2)
        return int(left + point[0] * scale), int(top + (LOGICAL[1] - point[1]) * scale)

    def click(self, point):
        x, y = self.to_window(point)
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)
        self.xdotool("mousedown", "1")
        time.sleep(0.2)
        self.xdotool("mouseup", "1")
        time.sleep(0.2)

    def drag(self, start, end):
        x0, y0 = self.to_window(start)
        x1, y1 = self.to_window(end)
        self.xdotool("mousemove", "--window", self.window, str(x0), str(y0))
        time.sleep(0.1)
        self.xdotool("mousedown", "1")
        for i in range(1, 9):
            t = i / 8
            self.xdotool("mousemove", "--window", self.window, str(int(x0 + (x1 - x0) * t)), str(int(y0 + (y1 - y0) * t)))
            time.sleep(0.05)
        self.xdotool("mouseup", "1")

    def snap(self, name, gray=False):
        self.shot += 1
        time.sleep(0.3)
        x, y, w, h = self.geometry()
        self.screen.save(os.path.join(self.screens, f"{self.shot:02d}-{name}.png"), (x, y, w, h))
        if gray:
            self.screen.save(os.path.join(self.screens, f"{self.shot:02d}-{name}-gray.png"), (x, y, w, h), gray=True)

    def cpu_share(self, seconds):
        """The share of one core the program used over `seconds` of wall time (user and system)."""
        def used():
            with open(f"/proc/{self.game.pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        start_cpu, start_wall = used(), time.monotonic()
        time.sleep(seconds)
        return (used() - start_cpu) / (time.monotonic() - start_wall)

    def button(self, dump, name):
        buttons = dump["hostScreen"].get("buttons", {})
        if name not in buttons:
            raise Failure(f"no '{name}' button on the host screen: {dump['hostScreen']}")
        return buttons[name]["x"], buttons[name]["y"]


def prompt_kind(text):
    """What a prompt asks for, as a short name for its screenshot."""
    for words, kind in (("is playing", "computer-playing"), ("flick", "your-move"), ("tap the disc", "choose-shooter"),
                        ("steer your keeper", "keeper"), ("free kick", "free-kick"), ("one flick at goal", "shot"),
                        ("'s move", "not-your-move"), ("placing the keeper", "wait-keeper"), ("Tab", "keys")):
        if words in text:
            return kind + ("-hurry" if " s left!" in text else "")
    return "other"


def menu(dump, page):
    return dump.get("menu", {}).get("page") == page


def playing_piece(dump):
    """A disc of the side whose turn it is, and where it stands (points)."""
    for team in ("team1", "team2"):
        if dump[team]["state"] == "TeamPlayingState":
            piece = dump[team]["pieces"][1]
            return team, 1, (piece["x"], piece["y"])
    return None


def check_picture(session, size):
    """The picture fills the window's largest 16:9 rectangle, centred."""
    x, y, w, h = session.geometry()
    if (w, h) != size:
        raise Failure(f"the window is {w}x{h}, not {size[0]}x{size[1]}")
    box = session.screen.picture_box((x, y, w, h))
    scale = min(w / LOGICAL[0], h / LOGICAL[1])
    expected_w, expected_h = LOGICAL[0] * scale, LOGICAL[1] * scale
    left, top, right, bottom = box
    if abs((right - left) - expected_w) > 3 or abs((bottom - top) - expected_h) > 3:
        raise Failure(f"at {w}x{h} the picture is {right - left}x{bottom - top}, expected {expected_w}x{expected_h}")
    if abs(left - (w - right)) > 2 or abs(top - (h - bottom)) > 2:
        raise Failure(f"at {w}x{h} the picture is not centred: {box}")


def flick_a_disc(session, label):
    """A drag back from a disc of the side to play flicks that disc: its team has one move less and the
    disc has left its place."""
    dump = session.wait("a side to play", lambda d: d.get("scene") == "PassAndPlayLayer" and playing_piece(d)
                        and d["layerState"] == "FirstPeriodState" and not d.get("paused"), timeout=30)
    dump = session.wait("everything at rest", lambda d: playing_piece(d) and not d["ball"]["awake"], timeout=30)
    team, index, at = playing_piece(dump)
    moves = dump[team]["moves"]
    session.drag(at, (at[0] - 90, at[1] - 30))
    after = session.wait(f"the flick ({label})", lambda d: d[team]["moves"] == moves + 1 or d[team]["state"] != "TeamPlayingState")
    moved = after[team]["pieces"][index]
    if abs(moved["x"] - at[0]) + abs(moved["y"] - at[1]) < 1 and after[team]["moves"] != moves + 1:
        raise Failure(f"the drag from disc {index} of {team} at {at} flicked nothing ({label})")


def play_the_computer(session):
    """From the menu, a match against the computer at level 2, played with the mouse to full time."""
    rows = [r["id"] for r in session.last_dump()["menu"]["rows"]]
    if "computer" not in rows:
        raise Failure(f"the start menu has no computer row: {rows}")
    session.select_row("computer")
    session.key("Right")  # level 1 -> 2
    dump = session.wait("level 2 chosen", lambda d: menu(d, "main") and
                        [r for r in d["menu"]["rows"] if r["id"] == "computer"][0]["value"] == "Level 2")
    session.snap("menu-computer-level-2")
    row = [r for r in dump["menu"]["rows"] if r["id"] == "computer"][0]
    session.click((row["x"] - 250, row["y"]))  # the row's label starts the match
    session.wait("the match against the computer", lambda d: d.get("scene") == "PassAndPlayLayer")
    properties = [e for e in session.lines() if e.get("call") == "loadGameProperties"][-1]
    if properties["secondPlayerName"] != "Computer (level 2)":
        raise Failure(f"the computer's side is not named for its level: {properties}")
    seen = {}
    refused = False
    contrast_checked = False
    deadline = time.time() + 150
    while time.time() < deadline:
        session.snap_prompts(seen)
        dump = session.last_dump()
        if dump.get("hostScreen", {}).get("screen") == "final":
            break
        if dump.get("scene") != "PassAndPlayLayer" or dump.get("paused"):
            time.sleep(0.2)
            continue
        state = dump["team1"]["state"]
        if state == "TeamPlayingState" and not dump["ball"]["awake"] and dump["layerState"] in ("FirstPeriodState",
                                                                                             "SecondPeriodState"):
            if not contrast_checked and "flicks left" in dump.get("prompt", "") and \
                    dump.get("hostScreen", {}).get("screen") == "none":
                time.sleep(0.3)
                if "flicks left" in session.last_dump().get("prompt", ""):
                    session.snap("prompt-contrast", gray=True)
                    session.check_prompt_contrast(dump["prompt"])
                    contrast_checked = True
            if not refused:
                # A press on the computer's disc says whose move it is.
                piece = dump["team2"]["pieces"][1]
                session.click((piece["x"], piece["y"]))
                session.wait("the refusal", lambda d: "'s move" in d.get("prompt", ""), timeout=5)
                session.snap_prompts(seen)
                refused = True
            piece = dump["team1"]["pieces"][1]
            session.drag((piece["x"], piece["y"]), (piece["x"] - 90, piece["y"] - 20))
            time.sleep(0.8)
        elif state == "TeamGKPreparingState" and dump.get("confirmButtonVisible"):
            time.sleep(1.0)
            session.snap_prompts(seen)
            session.click((1190, 90))  # the confirm button
            time.sleep(0.5)
        else:
            time.sleep(0.2)
    dump = session.wait("full time against the computer", lambda d: d["hostScreen"]["screen"] == "final", timeout=60)
    session.snap("computer-full-time")
    if "your-move" not in seen or "computer-playing" not in seen or "not-your-move" not in seen:
        raise Failure(f"prompts missing from the match: {seen}")
    if not contrast_checked:
        raise Failure("the player's prompt was never on screen at rest to measure its contrast")
    session.prompts_seen = seen
    session.key("Escape")  # the full-time screen's back key: the menu
    session.wait("the menu after full time", lambda d: menu(d, "main"))


def run(session):
    session.start()
    session.wait("the how-to-play page on first start", lambda d: menu(d, "how-to-play"))
    session.snap("how-to-play")
    session.key("Escape")
    session.wait("the main menu", lambda d: menu(d, "main"))
    session.snap("menu")

    # Settings: a name typed, the field changed.
    session.key("Up", "Return")
    session.wait("the settings", lambda d: menu(d, "settings"))
    session.key("Return")
    session.wait("typing the name", lambda d: d["menu"].get("editing"))
    # The caret starts after the shown name: BackSpace takes it away one character at a time.
    session.key(*["BackSpace"] * len("Player 1"))
    session.type("Ana")
    session.key("Return")
    session.wait("the typed name", lambda d: not d["menu"].get("editing") and d["menu"]["rows"][0]["value"] == "Ana")
    # Reopened, the field edits at the caret: one BackSpace, Home and End.
    session.key("Return")
    session.key("BackSpace")
    session.wait("one character gone", lambda d: d["menu"].get("typed") == "An")
    session.key("Home")
    session.type("x")
    session.wait("typed at the start", lambda d: d["menu"].get("typed") == "xAn" and d["menu"].get("caret") == 1)
    session.key("BackSpace", "End")
    session.type("a")
    session.wait("typed at the end", lambda d: d["menu"].get("typed") == "Ana")
    session.snap("settings-editing")
    session.key("Return")
    session.key(*["Down"] * 8)
    session.wait("the field row", lambda d: d["menu"]["selected"] == "theme")
    session.key("Right")
    dump = session.wait("the changed settings", lambda d: menu(d, "settings") and d["menu"]["rows"][0]["value"] == "Ana"
                        and d["menu"]["rows"][8]["value"] == "2")
    session.snap("settings")
    session.key("Escape")
    session.wait("the main menu again", lambda d: menu(d, "main") and d["menu"]["selected"] == "settings")
    session.key(*["Up"] * 6, "Return")

    # A match with the new settings: a few flicks.
    session.wait("the match", lambda d: d.get("scene") == "PassAndPlayLayer")
    properties = [e for e in session.lines() if e.get("call") == "loadGameProperties"][-1]
    if properties["firstPlayerName"] != "Ana" or properties["theme"] != 1:
        raise Failure(f"the match did not start with the new settings: {properties}")
    flick_a_disc(session, "1280x720")
    session.snap("match")

    for size in ((800, 600), (1920, 1080)):
        session.xdotool("windowsize", session.window, str(size[0]), str(size[1]))
        if size == (1920, 1080):
            session.xdotool("windowmove", session.window, "0", "0")
        time.sleep(0.5)
        session.wait_fresh(f"a frame at {size}", lambda d: True)
        session.snap(f"match-{size[0]}x{size[1]}")
        check_picture(session, size)
        flick_a_disc(session, f"{size[0]}x{size[1]}")

    # Escape: the statistics; quitting asks first, then the menu.
    session.key("Escape")
    dump = session.wait("the pause screen", lambda d: d["hostScreen"]["screen"] == "pause")
    session.snap("statistics")
    session.click(session.button(dump, "quit"))
    dump = session.wait("the question", lambda d: d["hostScreen"]["screen"] == "confirm-quit")
    session.snap("quit-question")
    session.click(session.button(dump, "yes"))
    session.wait("the menu after the match", lambda d: menu(d, "main"))
    session.snap("menu-after-match")

    play_the_computer(session)

    # Training, drill one, from its description to its result with the keyboard only.
    session.select_row("training")
    session.key("Return")
    session.wait("the training page", lambda d: menu(d, "training"))
    session.snap("training")
    session.key("Return")
    dump = session.wait("drill one opening with its description",
                        lambda d: d.get("scene") == "LevelOne" and d["hostScreen"]["screen"] == "description")
    if dump["hostScreen"].get("buttons", {}).get("resume", {}).get("label") != "PLAY":
        raise Failure(f"the description does not start the drill with Play: {dump['hostScreen']}")
    time.sleep(1.5)
    stopped = session.wait_fresh("the stopped clock", lambda d: True)
    if stopped["training"]["clockSeconds"] != 0:
        raise Failure(f"the drill's clock ran behind its description: {stopped['training']}")
    session.snap("drill-one-description")
    if dump["hostScreen"].get("focus") != "resume":
        raise Failure(f"Enter would not press Play on the description: {dump['hostScreen']}")
    session.key("Return")  # Play, the default button
    session.wait("drill one running", lambda d: d["hostScreen"]["screen"] == "none")
    drill_prompt = session.wait("the drill's prompt", lambda d: d.get("prompt", "").startswith("Flick your disc"),
                                timeout=10)["prompt"]
    session.snap("drill-one-prompt")
    print(f"  drill prompt: {drill_prompt}")
    for flick in range(5):
        dump = session.wait("the disc at rest", lambda d: d["hostScreen"]["screen"] != "none"
                            or not d["training"].get("piece", {}).get("moving", False), timeout=30)
        if dump["hostScreen"]["screen"] == "result":
            break
        session.hold("space", 1.2)
        if flick == 0:
            session.snap("drill-one-keyboard-flick", gray=True)
        time.sleep(0.5)
    dump = session.wait("drill one's result", lambda d: d["hostScreen"]["screen"] == "result", timeout=40)
    session.snap("drill-one-result")
    session.key("Escape")
    session.wait("the list of drills after the drill", lambda d: menu(d, "training"))
    session.snap("training-after-drill")
    session.key("Escape")
    session.wait("the main menu after training", lambda d: menu(d, "main"))

    # The menu at rest: frames still run, but an unchanged screen is not drawn again.
    time.sleep(0.5)  # the frames that settle the last change
    turns_before = len(session.lines())
    idle = session.cpu_share(3.0)
    idle_turns = [entry["frameTime"] for entry in session.lines()[turns_before:] if "frameTime" in entry]
    drawn_idle = sum(turn["drawn"] for turn in idle_turns)
    print(f"idle menu: {idle * 100:.1f} % of a core, {len(idle_turns)} frames stepped, {drawn_idle} drawn")
    if idle > IDLE_MENU_LIMIT:
        raise Failure(f"the idle menu used {idle * 100:.1f} % of a core (at most {IDLE_MENU_LIMIT * 100:.0f} %)")
    if len(idle_turns) < 45 or drawn_idle > 0:
        raise Failure(f"the idle menu stepped {len(idle_turns)} frames in 3 s and drew {drawn_idle} of them "
                      "(frames go on, an unchanged screen is not drawn)")

    # A match, and the window's close button in the middle of it: the player is asked first. Enter keeps
    # playing (the default) and leads to the paused match; closed again, a click on Leave ends the program,
    # the match's replay and the settings kept.
    session.select_row("play")
    session.key("Return")
    session.wait("a match to close", lambda d: d.get("scene") == "PassAndPlayLayer" and playing_piece(d)
                 and d["hostScreen"]["screen"] == "none")
    session.close_window()
    dump = session.wait("the question on closing", lambda d: d["hostScreen"]["screen"] == "confirm-close")
    session.snap("close-question")
    if dump["hostScreen"].get("focus") != "stay" or dump["hostScreen"]["title"] != "LEAVE THE MATCH?":
        raise Failure(f"closing does not ask with keep playing as the default: {dump['hostScreen']}")
    session.key("Return")
    session.wait("the paused match after keeping on playing", lambda d: d["hostScreen"]["screen"] == "pause")
    if session.game.poll() is not None:
        raise Failure("the window closed although the player chose to keep playing")
    session.key("Escape")
    session.wait("the match again", lambda d: d["hostScreen"]["screen"] == "none")
    session.close_window()
    dump = session.wait("the question on closing again", lambda d: d["hostScreen"]["screen"] == "confirm-close")
    session.click(session.button(dump, "leave"))
    session.expect_clean_exit("Leave")
    first_run = session.lines()

    # A second run on the same display and settings, for the menu's Quit: Escape points at it, Enter leaves.
    session.trace_path = os.path.join(session.work, "trace-2.jsonl")
    session.launch()
    session.wait("the menu of the second run", lambda d: menu(d, "main"))
    session.key("Escape")
    session.wait("Quit selected", lambda d: d["menu"]["selected"] == "quit")
    session.key("Return")
    session.expect_clean_exit("Quit")

    # Frame pacing over the first run (measured, not judged: a shared machine's load shows in it).
    turns = [entry["frameTime"] for entry in first_run if "frameTime" in entry][1:]
    if not turns:
        raise Failure("the trace has no frame times")
    gaps = sorted(turn["sincePreviousMs"] for turn in turns)
    print(f"frame pacing: {len(gaps)} turns, median {gaps[len(gaps) // 2]:.1f} ms, "
          f"p99 {gaps[int(len(gaps) * 0.99)]:.1f} ms, {100 * sum(g > 40 for g in gaps) / len(gaps):.1f} % over 40 ms, "
          f"{sum(turn['steps'] > 1 for turn in turns)} turns catching up, "
          f"{sum(turn['drawn'] for turn in turns)} drawn")
    # Where late turns come from: woken late on the timetable, or the work of a turn (drawing, presenting).
    for name in ("lateMs", "workMs", "drawMs", "presentMs"):
        values = sorted(turn[name] for turn in turns)
        print(f"  {name}: median {values[len(values) // 2]:.2f}, p99 {values[int(len(values) * 0.99)]:.2f}, "
              f"max {values[-1]:.1f}")

    with open(os.path.join(session.env["XDG_CONFIG_HOME"], "flick", "settings.json")) as f:
        saved = json.load(f)
    if saved["names"][0] != "Ana" or saved["theme"] != 1 or not saved["howToPlaySeen"]:
        raise Failure(f"the saved settings are not what was chosen: {saved}")

    # Each game played was kept as a replay, and each replays as it was played.
    kept = os.path.join(session.env["XDG_DATA_HOME"], "flick", "replays")
    replays = sorted(os.listdir(kept)) if os.path.isdir(kept) else []
    if len(replays) < 3 or not any("pass-and-play" in name for name in replays) or \
            not any("training" in name for name in replays):
        raise Failure(f"the two matches and the drill played were not all kept as replays: {replays}")
    # The match against the computer: its touches (made between the window's frames by the computer's
    # thread, and the player's mouse) are all in its replay, to full time.
    def header(name):
        with open(os.path.join(kept, name), encoding="utf-8") as f:
            lines = f.read().split("\n")
        settings = json.loads(next(line for line in lines if line.startswith("settings "))[len("settings "):])
        return settings, lines
    against = [name for name in replays if "Computer (level 2)" in header(name)[0].get("names", [])]
    if len(against) != 1:
        raise Failure(f"the match against the computer was not kept as one replay: {replays}")
    lines = header(against[0])[1]
    touches = sum(1 for line in lines if re.match(r"^\d+ (pre )?(down|move|up) ", line))
    end = [line.split() for line in lines if " end " in line][-1]
    if touches < 20 or int(end[0]) < 2 * 20 * 30:
        raise Failure(f"the replay of the match against the computer holds {touches} touches and ends at frame "
                      f"{end[0]}, not a whole match of two 20 s periods")
    for name in replays:
        check = subprocess.run([session.flick, "--replay", os.path.join(kept, name), "--headless", "--verify"],
                               env=session.env, capture_output=True, text=True, timeout=120)
        if check.returncode != 0:
            raise Failure(f"the kept replay {name} does not verify ({check.returncode}): {check.stderr.strip()}")


def main():
    flick, work = sys.argv[1], sys.argv[2]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print(f"{tool} is not installed (scripts/setup.sh installs it)")
            sys.exit(77)
    session = Session(flick, work)
    try:
        run(session)
    except Failure as failure:
        session.snap("failure") if session.xvfb and session.game and session.game.poll() is None else None
        sys.exit(f"window flow: {failure}\nscreens in {session.screens}")
    finally:
        session.stop()
    print(f"window flow passed; screens in {session.screens}")
    for kind, text in getattr(session, "prompts_seen", {}).items():
        print(f"  prompt {kind}: {text}")


if __name__ == "__main__":
    main()
