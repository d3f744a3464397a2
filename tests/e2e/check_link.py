#!/usr/bin/env python3
"""Two flick programs playing each other over loopback, checked from their traces.

  check_link.py FLICK WORKDIR match quick|bluetooth SEED   both autoplay a whole match; the goals, fouls,
                                                            turn ends and final score agree, in order
  check_link.py FLICK WORKDIR kill SEED                     the joining program is killed mid-match; the
                                                            listening one waits out its reconnect grace
                                                            (2 s) and ends with "connection lost" and exit
                                                            status 3 within the grace + 2 s
  check_link.py FLICK WORKDIR pause SCRIPT                  the listening side pauses, resumes and leaves:
                                                            the joining side pauses, resumes, and ends with
                                                            "the other player left" and exit status 3
  check_link.py FLICK WORKDIR rawpeer                       this script speaks the wire to a listening flick:
                                                            the session id, held code 1 and the picture arrive
                                                            after the hello and the join, peer codes reach the
                                                            core, control codes and unknown host codes are
                                                            dropped with a warning, a negative code breaks the
                                                            connection and, with no rejoin within the grace,
                                                            loses the match (exit 3)
  check_link.py FLICK WORKDIR cut SEED                      both autoplay a whole match through a proxy on
                                                            loopback that first stalls the connection for 7 s
                                                            (silence: both take it as a gap after 5 s) and
                                                            later cuts it and refuses new ones for 3 s; both
                                                            pause, rejoin, resume and end the same match with
                                                            exit 0, and the traces show each gap and resume
  check_link.py FLICK WORKDIR flood                         a raw peer sends 8000 legal frames of 4092 ";":
                                                            the listening program's memory grows by less than
                                                            64 MiB, or it closes the link naming its full queue
  check_link.py FLICK WORKDIR settings                      two players with different settings files: the
                                                            listener's field, each side's team, uniform and
                                                            name are agreed, so both programs' last settings
                                                            records are equal but for isServer and paths, and
                                                            both kick off with them
  check_link.py FLICK WORKDIR giveup                        the proxy cuts the road for good; the listening
                                                            player presses "give up" on the reconnect screen:
                                                            it ends with exit 3 and the reason, and the joining
                                                            one, once its grace is over, with exit 3 too
  check_link.py FLICK WORKDIR mismatch                      different periods: both refuse, exit status 2
  check_link.py FLICK WORKDIR prekickoff                    a raw peer pauses a listening flick before its ready:
                                                            the kick-off keeps the pause (no clock, no peer
                                                            command) until the peer's resume

Every wait is bounded; the programs listen and connect on 127.0.0.1 only.
"""
import os
import socket
import struct
import shutil
import signal
import sys
import threading
import time

# The shared support is imported from the source tree, which stays as it is (no bytecode cache).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from programs import Program, wait_for  # noqa: E402
from traces import events  # noqa: E402  (check_online.py takes it from here too)

PERIOD = "20"


WORKDIR = None
# How a failure names each program.
ROLE = {"server": "the listening program", "joiner": "the joining program"}


def fail(message):
    print("FAIL: " + message)
    if WORKDIR:
        for name in ("server", "joiner"):
            path = os.path.join(WORKDIR, name + ".err")
            if os.path.exists(path):
                print("--- %s stderr ---\n%s" % (name, open(path).read()))
    sys.exit(1)


def fresh(workdir):
    """An empty WORKDIR for this check; a failure shows the errors of the programs started in it."""
    global WORKDIR
    WORKDIR = workdir
    if os.path.isdir(workdir):
        shutil.rmtree(workdir)
    os.makedirs(workdir)


def read_port(workdir, listener):
    path = os.path.join(workdir, "port")
    deadline = time.time() + 20
    while time.time() < deadline:
        if os.path.exists(path):
            text = open(path).read().strip()
            if text:
                return int(text)
        if listener.poll() is not None:
            fail("the listening program ended before it listened (exit %s)" % listener.returncode)
        time.sleep(0.05)
    fail("no port file within 20 s")


def listen(flick, workdir, args, settings=None, env=None):
    """The listening program on a free port of loopback, and the port it wrote to its port file."""
    server = Program(flick, workdir, "server",
                     ["--listen", "127.0.0.1:0", "--port-file", os.path.join(workdir, "port")] + args,
                     settings=settings, env=env)
    return server, read_port(workdir, server)


def pair(flick, workdir, listen_args, join_args, settings=(None, None), through_proxy=False, files=None):
    """In a fresh WORKDIR, the listening program and the one that joins it (through a Proxy of this
    script when `through_proxy`): (server, joiner, proxy or None). `settings`: the two settings files;
    `files`: name -> text, written into WORKDIR before the programs start."""
    fresh(workdir)
    for name, text in (files or {}).items():
        with open(os.path.join(workdir, name), "w") as f:
            f.write(text)
    server, port = listen(flick, workdir, listen_args, settings=settings[0])
    proxy = Proxy(port) if through_proxy else None
    joiner = Program(flick, workdir, "joiner", ["--connect", "127.0.0.1:%d" % (proxy.port if proxy else port)] +
                     join_args, settings=settings[1])
    return server, joiner, proxy


def wait(program, seconds):
    status = program.wait(seconds)
    if status is None:
        fail("%s did not end within %d s" % (ROLE[program.name], seconds))
    return status


def wait_all(programs, seconds, expected=None):
    """Each program's exit status, waiting up to `seconds` for each in turn; fails unless they are
    `expected` (when given)."""
    status = [wait(p, seconds) for p in programs]
    if expected is not None and status != expected:
        fail("exit statuses %s, expected %s" % (status, expected))
    return status


def wait_until_linked(programs, seconds=40):
    """Until both traces say the link is up; fails (and stops both) when it is not within `seconds`."""
    if not wait_for(lambda: all(any(l.get("link") == "up" for l in p.lines()) for p in programs), seconds,
                    programs):
        for p in programs:
            p.stop()
        fail("the link did not come up within %d s" % seconds)


def same_match(programs, check_side):
    """Reads each side's trace, hands it to `check_side(name, trace_lines)` (which fails on what the check
    needs of one side and returns what it wants kept), and fails on a side without final statistics, or
    unless both sides saw the same goals, fouls and turn ends in the same order and show the same goals
    and fouls of both teams on their final screens. By side: (events, final statistics, what check_side
    returned)."""
    sides = {}
    for p in programs:
        trace_lines = p.lines()
        kept = check_side(p.name, trace_lines)
        seen, final = events(trace_lines)
        if final is None:
            fail(p.name + ": no final statistics")
        sides[p.name] = (seen, final, kept)
    (s_events, s_final, _), (j_events, j_final, _) = sides["server"], sides["joiner"]
    if s_events != j_events:
        fail("the two sides saw different matches:\n server %s\n joiner %s" % (s_events, j_events))
    # Goals and fouls of both teams, as each side's final screen shows them.
    figures = lambda v: (v[1], v[7], v[4], v[10])
    if figures(s_final) != figures(j_final):
        fail("final figures differ: server %s, joiner %s" % (s_final, j_final))
    return sides


def snaps(trace_lines):
    return [line["snap"]["max_error_m"] for line in trace_lines if "snap" in line]


def check_match(flick, workdir, mode, seed):
    common = ["--autoplay", "--seed", seed, "--period", PERIOD, "--mode", mode, "--dump-every", "3"]
    server, joiner, _ = pair(flick, workdir, common, common)
    wait_all([server, joiner], 400, [0, 0])

    def whole_match(name, trace_lines):
        if not any(line.get("link") == "up" for line in trace_lines):
            fail(name + ": the link never came up")
        if not any(isinstance(line.get("dump"), dict) and line["dump"].get("matchEnded") for line in trace_lines):
            fail(name + ": the match never ended")
        return snaps(trace_lines)

    sides = same_match([server, joiner], whole_match)
    (s_events, s_final, s_snaps), j_snaps = sides["server"], sides["joiner"][2]
    # Two programs are not frame for frame the same from run to run (the link's timing is real), so how
    # many goals, fouls and turn ends a seed brings varies; whatever happened must agree.
    turns = sum(1 for e in s_events if e[0] == "turn end")
    all_snaps = s_snaps + j_snaps
    largest = max(all_snaps) if all_snaps else float("nan")
    print("%s match, seed %s: %d events, final %d-%d, %d turn ends, %d snaps, largest snap error %.6f m" %
          (mode, seed, len(s_events), s_final[1], s_final[7], turns, len(all_snaps), largest))


GRACE = 2


def check_kill(flick, workdir, seed):
    common = ["--autoplay", "--seed", seed, "--period", PERIOD, "--reconnect-grace", str(GRACE)]
    server, joiner, _ = pair(flick, workdir, common, common)
    # Mid-match: a few seconds after the link is up on both sides.
    wait_until_linked([server, joiner])
    time.sleep(3)
    if server.poll() is not None or joiner.poll() is not None:
        fail("a program ended before the kill")
    joiner.send_signal(signal.SIGKILL)
    killed = time.time()
    joiner.process.wait()
    status = wait(server, 10)
    took = time.time() - killed
    err = server.stderr()
    if status != 3:
        fail("exit status %s after the peer was killed, expected 3\n%s" % (status, err))
    if "connection lost" not in err:
        fail("no 'connection lost' message:\n" + err)
    if took > GRACE + 2.0:
        fail("the listening program took %.2f s to end, more than the grace (%d s) + 2 s" % (took, GRACE))
    print("killed peer noticed: exit 3 after %.2f s: %s" % (took, err.strip().splitlines()[-1]))


def check_pause(flick, workdir, script):
    server, joiner, _ = pair(flick, workdir, ["--script", script], ["--frames", "900"])
    wait_all([server, joiner], 60, [0, 3])
    seen = []
    for line in joiner.lines():
        if line.get("link") == "received" and line.get("code") in (9002, 9003):
            seen.append("received %d" % line["code"])
        elif line.get("host") == "screen" and line.get("screen") in ("pause", "notice"):
            seen.append("screen " + line["screen"])
        elif line.get("host") == "button":
            seen.append("button " + line["button"])
        elif line.get("link") == "closed":
            seen.append("closed " + line["reason"])
        elif line.get("host") == "message" and line.get("code") in (100, 101, 120):
            seen.append("raised %d" % line["code"])
    if seen and seen[0] == "screen notice":
        seen.pop(0)  # waiting for the other player
    expected = ["received 9002", "raised 100", "screen pause", "received 9003", "button resume", "raised 101",
                "closed goodbye", "raised 120"]
    if seen[:len(expected)] != expected:
        fail("the joining side did not follow the pause, resume and goodbye:\n %s" % seen)
    err = joiner.stderr()
    if "connection lost: the other player left" not in err:
        fail("no 'the other player left' message:\n" + err)
    print("joining side followed: " + ", ".join(seen))


def frame(code, text=b""):
    """A hello's layout: length, code, text."""
    return struct.pack(">Ii", 4 + len(text), code) + text


class RawPeer:
    """This script as the joining side of the wire: the hello, the join, then numbered frames (length,
    code, seq, ack, text) with the acknowledgement of what it has read."""

    def __init__(self, port, version=b"2"):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10)
        self.seq = 0
        self.received = 0
        self.sock.sendall(frame(9000, version + b";0;20") + self.numbered(9005, b"", seq=0))

    def numbered(self, code, text=b"", seq=None):
        if seq is None:
            self.seq += 1
            seq = self.seq
        return struct.pack(">IiII", 12 + len(text), code, seq, self.received) + text

    def send(self, code, text=b""):
        self.sock.sendall(self.numbered(code, text))

    def exactly(self, n):
        data = b""
        while len(data) < n:
            chunk = self.sock.recv(n - len(data))
            if not chunk:
                fail("flick closed the connection early")
            data += chunk
        return data

    def open_match(self):
        """After the hello: the session id, the listener's part of the match and its picture; then this
        side's part (the listener's own guess of it, so that it need not start again), after which the
        listener lets its held code 1 go. Returns the codes read and the session id's text."""
        hello = self.read_hello()
        first = [self.read() for _ in range(3)]
        self.send(9009, b"2;2;0;Player 2")
        return hello, first

    def read_hello(self):
        length, code = struct.unpack(">Ii", self.exactly(8))
        return code, self.exactly(length - 4)

    def read(self):
        """The next numbered frame other than a heartbeat: (code, text)."""
        while True:
            length, code, seq, _ack = struct.unpack(">IiII", self.exactly(16))
            text = self.exactly(length - 12)
            if seq:
                self.received = seq
            if code != 9008:
                return code, text

    def close(self):
        self.sock.close()


def raw_match(flick, workdir, args, env=None):
    """In a fresh WORKDIR, a listening program with this script as the joining side, the match opened:
    fails unless the first frames after the hello are the session id, the match, the picture and the held
    code 1. (server, peer, hello, the three frames before code 1)."""
    fresh(workdir)
    server, port = listen(flick, workdir, args, env=env)
    peer = RawPeer(port)
    hello, received = peer.open_match()
    codes = [code for code, _ in received] + [peer.read()[0]]
    if codes != [9006, 9009, 9001, 1]:
        fail("expected the session id, the match, the picture and code 1; got %s" % codes)
    return server, peer, hello, received


def check_raw_peer(flick, workdir):
    server, peer, hello, received = raw_match(flick, workdir,
                                              ["--period", "20", "--frames", "600", "--reconnect-grace", "1"])
    if hello != (9000, b"2;0;20") or len(received[0][1]) != 32:
        fail("expected hello '2;0;20' and a session id of 32 characters; got %s %s" % (hello, received[0]))
    for code, text in ((999, b"a;b"), (100, b""), (120, b""), (9099, b""), (1, b"")):
        peer.send(code, text)
    time.sleep(1.0)
    peer.sock.sendall(struct.pack(">IiII", 12, -3, peer.seq + 1, 0))
    status = wait(server, 20)
    peer.close()
    err = server.stderr()
    if status != 3:
        fail("exit status %s, expected 3\n%s" % (status, err))
    for expected in ("control code 100, which only this side raises; dropped",
                     "control code 120, which only this side raises; dropped",
                     "unknown host code 9099; ignored", "reconnecting",
                     "connection lost: no connection to the other player for 1 s (protocol error: negative code)"):
        if expected not in err:
            fail("no '%s' in:\n%s" % (expected, err))
    trace_lines = server.lines()
    got = [(l.get("code"), l.get("text")) for l in trace_lines if l.get("link") == "received"]
    if (999, "a;b") not in got or (1, "") not in got:
        fail("peer codes 999 and 1 not handed on: %s" % got)
    # Before the connection broke (the gap itself then pauses the game with 100).
    before = trace_lines[:next(i for i, l in enumerate(trace_lines) if l.get("link") == "gap")]
    raised = [l.get("code") for l in before if l.get("host") == "message"]
    if 100 in raised or 120 in raised or 1 not in raised:
        fail("control codes raised while the link was up: %s (expected 1 only)" % raised)
    if 100 not in [l.get("code") for l in trace_lines if l.get("host") == "message"]:
        fail("the broken connection did not pause the game")
    gaps = [l for l in trace_lines if l.get("link") == "gap"]
    if not gaps or gaps[0]["reason"] != "negative code":
        fail("the connection did not break for the negative code: %s" % gaps)
    closed = [l for l in trace_lines if l.get("link") == "closed"]
    if not closed or closed[0]["reason"] != "reconnect grace over":
        fail("the match was not lost when the grace ran out: %s" % closed)
    print("raw peer: " + err.strip().splitlines()[-1])


class Proxy:
    """A TCP relay on loopback between the joining program and the listening one, whose road the check
    can stall (bytes held, connections left open) or cut (connections closed, new ones refused)."""

    def __init__(self, target_port):
        self.target = target_port
        self.server = socket.socket()
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(8)
        self.port = self.server.getsockname()[1]
        self.state = "pass"
        self.lock = threading.Lock()
        self.pairs = []
        self.accepted = 0
        threading.Thread(target=self.accept_loop, daemon=True).start()

    def accept_loop(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            with self.lock:
                if self.state == "down":
                    client.close()
                    continue
                self.accepted += 1
            try:
                upstream = socket.create_connection(("127.0.0.1", self.target), timeout=5)
            except OSError:
                client.close()
                continue
            with self.lock:
                self.pairs.append((client, upstream))
            for a, b in ((client, upstream), (upstream, client)):
                threading.Thread(target=self.pump, args=(a, b), daemon=True).start()

    def pump(self, source, sink):
        while True:
            with self.lock:
                state = self.state
            if state == "stall":
                time.sleep(0.05)
                continue
            try:
                source.settimeout(0.1)
                data = source.recv(65536)
            except socket.timeout:
                continue
            except OSError:
                data = b""
            if not data:
                for s in (source, sink):
                    try:
                        s.shutdown(socket.SHUT_RDWR)
                    except OSError:
                        pass
                return
            try:
                sink.sendall(data)
            except OSError:
                return

    def set(self, state):
        with self.lock:
            self.state = state
            if state == "down":
                for a, b in self.pairs:
                    for s in (a, b):
                        try:
                            s.shutdown(socket.SHUT_RDWR)
                        except OSError:
                            pass
                self.pairs = []


def check_cut(flick, workdir, seed):
    common = ["--autoplay", "--seed", seed, "--period", PERIOD, "--dump-every", "3"]
    server, joiner, proxy = pair(flick, workdir, common, common, through_proxy=True)
    wait_until_linked([server, joiner])
    time.sleep(4)
    proxy.set("stall")
    time.sleep(7)
    proxy.set("pass")
    time.sleep(8)
    proxy.set("down")
    time.sleep(3)
    proxy.set("pass")
    wait_all([server, joiner], 400, [0, 0])

    def gaps_resumed(name, trace_lines):
        gaps = [l["reason"] for l in trace_lines if l.get("link") == "gap"]
        resumes = [l for l in trace_lines if l.get("link") == "resumed"]
        if len(gaps) < 2 or len(resumes) != len(gaps):
            fail("%s: expected two gaps or more, each resumed; gaps %s, %d resumes" % (name, gaps, len(resumes)))
        screens = [l.get("screen") for l in trace_lines if l.get("host") == "screen"]
        if "reconnecting" not in screens:
            fail(name + ": no reconnecting screen")
        return gaps

    sides = same_match([server, joiner], gaps_resumed)
    print("cut match, seed %s: %d events, final %d-%d, gaps server %s, joiner %s, %d connections through the proxy"
          % (seed, len(sides["server"][0]), sides["server"][1][1], sides["server"][1][7], sides["server"][2],
             sides["joiner"][2], proxy.accepted))


def resident_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def check_flood(flick, workdir):
    # Under the address sanitizer freed memory waits in its quarantine (256 MiB by default) before it is
    # used again, which would count as growth here; without the sanitizer the option is not read.
    asan = {"ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "quarantine_size_mb=0"]))}
    server, peer, _, _ = raw_match(flick, workdir, ["--period", "20", "--frames", "900", "--reconnect-grace", "1"],
                                   env=asan)
    peer.send(1)
    time.sleep(1.0)
    before = resident_kib(server.pid)
    peak = before
    flood = b";" * 4092
    sent = 0
    try:
        for i in range(8000):
            peer.send(200, flood)
            sent += 1
            if i % 250 == 0:
                peak = max(peak, resident_kib(server.pid))
    except OSError:
        pass  # the link was closed under the flood
    time.sleep(1.0)
    if server.poll() is None:
        peak = max(peak, resident_kib(server.pid))
    status = wait(server, 60)
    peer.close()
    growth_mib = (peak - before) / 1024.0
    err = server.stderr()
    if growth_mib >= 64:
        fail("memory grew by %.1f MiB under the flood (%d frames sent)" % (growth_mib, sent))
    closed = [l for l in server.lines() if l.get("link") == "closed"]
    if closed and closed[0]["reason"] != "peer queue full":
        fail("the link closed for another reason: %s" % closed)
    if closed and (status != 3 or "passed their bound" not in err):
        fail("a full queue must end the match as lost (exit 3) with its reason; exit %s:\n%s" % (status, err))
    print("flood: %d frames sent, memory grew by %.1f MiB, %s" %
          (sent, growth_mib, ("closed: " + closed[0]["message"]) if closed else "link kept"))


def check_settings(flick, workdir):
    listener_settings = {"names": ["Ana", "Guest"], "teams": [3, 4], "uniforms": [5, 6], "theme": 1}
    joiner_settings = {"names": ["Host", "Bruno;B"], "teams": [7, 8], "uniforms": [9, 10], "theme": 2}
    common = ["--autoplay", "--seed", "3", "--period", PERIOD, "--frames", "450", "--dump-every", "30"]
    server, joiner, _ = pair(flick, workdir, common, common, settings=(listener_settings, joiner_settings))
    wait_all([server, joiner], 120)
    records = {}
    for name, trace_lines in (("server", server.lines()), ("joiner", joiner.lines())):
        loads = [i for i, l in enumerate(trace_lines) if l.get("call") == "loadGameProperties"]
        if not loads:
            fail(name + ": no settings record read")
        record = dict(trace_lines[loads[-1]])
        if not any("states" in l and l["states"].get("layer") == "FirstPeriodState" for l in trace_lines[loads[-1]:]):
            fail(name + ": no kick-off after the last settings record")
        for key in ("frame", "isServer", "firstPlayerPicturePath", "secondPlayerPicturePath"):
            record.pop(key, None)
        records[name] = record
    if records["server"] != records["joiner"]:
        fail("the settings records differ:\n server %s\n joiner %s" % (records["server"], records["joiner"]))
    expected = {"theme": 1, "firstTeamId": 3, "secondTeamId": 8, "firstUniformId": 5, "secondUniformId": 10,
                "firstPlayerName": "Ana", "secondPlayerName": "Bruno;B"}
    for key, value in expected.items():
        if records["server"].get(key) != value:
            fail("%s is %s, expected %s: %s" % (key, records["server"].get(key), value, records["server"]))
    print("both sides play %s" % records["server"])


def check_give_up(flick, workdir):
    # The give-up button of the reconnect screen, in points from the bottom-left of 1280x720.
    script = "240 screenshot %s\n240 down 640 289\n242 up 640 289\n" % os.path.join(workdir, "gap.png")
    common = ["--period", PERIOD, "--frames", "900"]
    server, joiner, proxy = pair(flick, workdir, ["--script", os.path.join(workdir, "giveup.script")] + common,
                                 ["--reconnect-grace", "4"] + common, through_proxy=True,
                                 files={"giveup.script": script})
    time.sleep(3)
    proxy.set("down")
    wait_all([server, joiner], 60, [3, 3])
    server_err, joiner_err = server.stderr(), joiner.stderr()
    if "connection lost: this player gave up waiting for the other one" not in server_err:
        fail("the listening side does not report that its player gave up:\n" + server_err)
    if "connection lost: no connection to the other player for 4 s" not in joiner_err:
        fail("the joining side does not report the lost connection:\n" + joiner_err)
    pressed = [l.get("button") for l in server.lines() if l.get("host") == "button"]
    if "giveup" not in pressed:
        fail("the give-up button was not pressed: %s" % pressed)
    print("given up: " + server_err.strip().splitlines()[-1] + " / " + joiner_err.strip().splitlines()[-1])


def check_mismatch(flick, workdir):
    server, joiner, _ = pair(flick, workdir, ["--period", "20", "--frames", "900"],
                             ["--period", "30", "--frames", "900"])
    wait_all([server, joiner], 60, [2, 2])
    for program, expected in ((server, "the period is 20 s here and 30 s on the other side"),
                              (joiner, "the period is 30 s here and 20 s on the other side")):
        err = program.stderr()
        if expected not in err:
            fail("%s does not name the difference:\n%s" % (program.name, err))
    print("both refused: " + server.stderr().strip().splitlines()[-1])


def check_pause_before_kickoff(flick, workdir):
    server, peer, _, _ = raw_match(flick, workdir, ["--period", "20", "--frames", "900", "--dump-every", "5"])
    # The other player pauses before its side is ready, then starts and kicks behind the pause.
    peer.send(9002)
    time.sleep(0.5)
    peer.send(1)
    peer.send(210, b"2")
    time.sleep(2.0)
    peer.send(9003)
    time.sleep(2.0)
    peer.send(9004)
    status = wait(server, 20)
    peer.close()
    if status != 3:
        fail("exit status %s, expected 3 (the goodbye during the match)" % status)
    trace_lines = server.lines()
    resumed = next((l["frame"] for l in trace_lines if l.get("host") == "message" and l.get("code") == 101), None)
    if resumed is None:
        fail("the peer's resume raised no 101")
    dumps = [(l["frame"], l["dump"]) for l in trace_lines if "dump" in l]
    held = [d for f, d in dumps if f < resumed and d.get("layerState") == "FirstPeriodState"]
    closed = next((l["frame"] for l in trace_lines if l.get("link") == "closed"), None)
    after = [d for f, d in dumps
             if resumed + 5 < f < (closed or f + 1) and d.get("layerState") == "FirstPeriodState"]
    if len(held) < 10 or not after:
        fail("expected dumps of the held first period and after the resume: %d held, %d after"
             % (len(held), len(after)))
    for d in held:
        if not d["paused"] or d["queuedCommands"] != 1 or d["hud"]["clock"] != held[0]["hud"]["clock"]:
            fail("the first period ran behind the pause: paused %s, queued %s, clock %s then %s"
                 % (d["paused"], d["queuedCommands"], held[0]["hud"]["clock"], d["hud"]["clock"]))
    last = after[-1]
    if last["paused"] or last["queuedCommands"] != 0 or last["hud"]["clock"] == held[0]["hud"]["clock"]:
        fail("the resume did not start the period: paused %s, queued %s, clock %s"
             % (last["paused"], last["queuedCommands"], last["hud"]["clock"]))
    print("held kick-off: %d dumps paused at %s, then %s after the resume"
          % (len(held), held[0]["hud"]["clock"], last["hud"]["clock"]))


def main():
    flick, workdir, what = sys.argv[1], sys.argv[2], sys.argv[3]
    if what == "match":
        check_match(flick, workdir, sys.argv[4], sys.argv[5])
    elif what == "kill":
        check_kill(flick, workdir, sys.argv[4])
    elif what == "pause":
        check_pause(flick, workdir, sys.argv[4])
    elif what == "rawpeer":
        check_raw_peer(flick, workdir)
    elif what == "prekickoff":
        check_pause_before_kickoff(flick, workdir)
    elif what == "cut":
        check_cut(flick, workdir, sys.argv[4])
    elif what == "flood":
        check_flood(flick, workdir)
    elif what == "settings":
        check_settings(flick, workdir)
    elif what == "giveup":
        check_give_up(flick, workdir)
    elif what == "mismatch":
        check_mismatch(flick, workdir)
    else:
        fail("unknown check " + what)


if __name__ == "__main__":
    main()
